#pragma once

#include "ListFormat.h"
#include "StandardOutput.h"
#include "xpac/UnpackRun.h"

#include <functional>
#include <string>

namespace gritwheel::cli {

// Prints each entry's row as the run reaches it, so that any count lists in bounded memory.
class ListPrinter : public UnpackSink {
public:
    // The digest column's text of an entry.
    using DigestOf = std::function<std::string(const XpacEntry& entry)>;

    // With `digestOf`, each row also has the entry's content digest.
    ListPrinter(StandardOutput& out, ListFormat format, DigestOf digestOf = {})
        : out_(out), format_(format), digestOf_(std::move(digestOf)) {}

    void EntryStarting(const EntryReport& report) override;
    // A listing copies no bytes, and each row is out by the time its entry is done.
    void BytesDone(std::uint64_t, std::uint64_t) override {}
    void EntryDone(const EntryReport&) override {}
    void RunEnded(RunOutcome) override {}
    void EntrySkipped(const EntryReport&) override { ++skipped_; }

    // The entries a selection left out.
    std::uint32_t Skipped() const { return skipped_; }

    // Ends the listing, also one cut short by an error: the heading when no row came, and the
    // json array's closing bracket.
    void Finish();

private:
    void BeginOnce();

    StandardOutput& out_;
    ListFormat format_;
    DigestOf digestOf_;
    bool begun_ = false;
    bool anyRow_ = false;
    std::uint32_t skipped_ = 0;
};

} // namespace gritwheel::cli
