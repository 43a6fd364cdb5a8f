#pragma once

#include "StandardOutput.h"
#include "diff/ListFormat.h"
#include "diff/RowText.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel::cli {

// The rows of one kind as a listing in one of the formats: a heading line (table, tsv), or a
// json array with one object a line. Rows are written as they come, so any count prints in
// bounded memory; Finish ends the listing, also one cut short by an error.
class RowWriter {
public:
    RowWriter(StandardOutput& out, ListFormat format, RowKind kind)
        : out_(out), format_(format), kind_(std::move(kind)) {}

    void Row(std::span<const Cell> cells);
    void Finish();

private:
    void BeginOnce();

    StandardOutput& out_;
    ListFormat format_;
    RowKind kind_;
    bool begun_ = false;
    bool anyRow_ = false;
};

} // namespace gritwheel::cli
