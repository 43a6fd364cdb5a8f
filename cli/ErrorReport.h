#pragma once

#include "StandardOutput.h"
#include "diff/ArchivePairDiff.h"
#include "platform/FileErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gritwheel::cli {

// The entry a run was writing when it failed.
struct EntryInProgress {
    std::uint32_t Index = 0; // 1-based
    std::uint32_t Count = 0;
    std::string Name;
};

// Lines on standard error, each after the program's name ("xpac: "), as tar's and cmp's are;
// a last line without its line feed is given one.
void PrintLines(std::string_view text);

// A failure on standard error, with the error box's closing period.
void PrintError(const std::string& message);

// As PrintError, after what standard output holds so far, so that the error follows the last row
// it concerns.
void PrintErrorAfterOutput(StandardOutput& out, const std::string& message);

// A stream error as the companion tells it: the archive, the entry when there is one, the fixed
// text and the system's reason, as in
// `game.xpac: entry 3 of 7 "data/x.bin": Stream write error (No space left on device).`
std::string StreamErrorText(const std::string& archive, const EntryInProgress* entry,
                            const StreamError& error);

// The same for an entry that a comparison of two archives could not read: its archive and
// the entry are the error's own.
std::string EntryReadErrorText(const EntryReadError& error);

} // namespace gritwheel::cli
