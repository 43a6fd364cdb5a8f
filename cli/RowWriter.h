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

// Rows in groups, each headed by a record of a kind of its own. In json an array of the heads'
// objects, one a line, each with its group's rows as an array, a row a line, in its last member
// RowsKey; in table each group begins with its head's line and the rows' heading; in tsv the
// rows' heading comes once, before the first group, and each group begins with "# " and its
// head's line. Rows are written as they come; Finish ends the listing.
class GroupedRowWriter {
public:
    GroupedRowWriter(StandardOutput& out, ListFormat format, RowKind head, std::string_view rowsKey,
                     RowKind rows);

    // The head's cells for json, its line for table and tsv.
    void BeginGroup(std::span<const Cell> head, std::string_view line);
    void Row(std::span<const Cell> cells);
    // Ends the group begun, if one is.
    void EndGroup();
    void Finish();

private:
    StandardOutput& out_;
    ListFormat format_;
    RowKind head_;
    std::string_view rowsKey_;
    RowKind rows_;
    bool anyGroup_ = false;
    bool inGroup_ = false;
    bool anyRowInGroup_ = false;
};

} // namespace gritwheel::cli
