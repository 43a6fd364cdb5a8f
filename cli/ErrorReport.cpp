#include "ErrorReport.h"

#include "namebase/NameText.h"
#include "xpac/MessageText.h"

#include <iostream>

namespace gritwheel::cli {

void PrintError(const std::string& message) {
    std::cerr << WithClosingPeriod(message) << "\n";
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
