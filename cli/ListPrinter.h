#pragma once

#include "ErrorReport.h"
#include "RowWriter.h"
#include "StandardOutput.h"
#include "diff/ListFormat.h"
#include "xpac/UnpackRun.h"

#include <string>

namespace gritwheel::cli {

// Prints each entry's row as the run reaches it, so that any count lists in bounded memory.
class ListPrinter : public UnpackSink {
public:
    // With `digests`, each row also has the entry's content digest, read through the run's
    // own handle on the archive.
    ListPrinter(StandardOutput& out, ListFormat format, bool digests);

    void ArchiveOpened(const InputFile& archive) override { archive_ = &archive; }
    void EntryStarting(const EntryReport& report) override;
    // A listing copies no bytes, and each row is out by the time its entry is done.
    void BytesDone(std::uint64_t, std::uint64_t) override {}
    void EntryDone(const EntryReport&) override {}
    void RunEnded(RunOutcome) override {}
    void EntrySkipped(const EntryReport&) override { ++skipped_; }

    // The entries a selection left out.
    std::uint32_t Skipped() const { return skipped_; }
    // The entry whose digest was being read, or none between rows.
    const EntryInProgress* Current() const { return inEntry_ ? &current_ : nullptr; }

    // Ends the listing, also one cut short by an error: the heading when no row came, and the
    // json array's closing bracket. Nothing before the archive was opened and checked.
    void Finish();

private:
    RowWriter rows_;
    bool digests_ = false;
    const InputFile* archive_ = nullptr;
    std::uint32_t skipped_ = 0;
    EntryInProgress current_;
    bool inEntry_ = false;
};

} // namespace gritwheel::cli
