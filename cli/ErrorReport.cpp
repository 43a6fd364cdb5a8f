#include "ErrorReport.h"

#include "namebase/NameText.h"
#include "xpac/MessageText.h"

#include <algorithm>
#include <iostream>

namespace gritwheel::cli {

void PrintLines(std::string_view text) {
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines += "xpac: ";
        lines += text.substr(start, end - start);
        lines += "\n";
        start = end + 1;
    }
    // One write, so that the lines of two runs sharing the stream do not interleave mid-line.
    std::cerr << lines << std::flush;
}

void PrintError(const std::string& message) {
    PrintLines(WithClosingPeriod(message));
}

void PrintErrorAfterOutput(StandardOutput& out, const std::string& message) {
    try {
        out.Flush();
    } catch (const StandardOutputError&) {
        // Both are told: the run's own failure, then the output's from the caller.
        PrintError(message);
        throw;
    }
    PrintError(message);
}

std::string StreamErrorText(const std::string& archive, const EntryInProgress* entry,
                            const StreamError& error) {
    std::string text = archive + ": ";
    if (entry != nullptr) {
        text += "entry " + std::to_string(entry->Index) + " of " + std::to_string(entry->Count) +
                " \"" + EscapedName(entry->Name) + "\": ";
    }
    text += error.what();
    const bool readError = dynamic_cast<const StreamReadError*>(&error) != nullptr;
    if (error.Code()) {
        text += " (" + SystemReason(error.Code()) + ")";
    } else if (readError && entry != nullptr) {
        // Without a system code the read simply ran out of archive.
        text += " (the archive is too short for the entry's range)";
    }
    return text + ".";
}

std::string EntryReadErrorText(const EntryReadError& error) {
    const EntryInProgress entry{error.Index(), error.Count(), error.Name()};
    return StreamErrorText(error.Archive(), &entry, error);
}

} // namespace gritwheel::cli
