#pragma once

#include "xpac/EntrySelection.h"

#include <optional>
#include <string>
#include <vector>

namespace gritwheel::cli {

// unpack's and list's selection as given: --only, --exclude, --ignore-case, --unknown, --type
// and --changed-since.
struct SelectionOptions {
    std::vector<std::string> Only;
    std::vector<std::string> Exclude;
    bool IgnoreCase = false;
    bool UnknownOnly = false;
    std::vector<std::string> Types; // each checked by CheckTypeName as it is taken
    std::optional<std::string> ChangedSince;

    friend bool operator==(const SelectionOptions&, const SelectionOptions&) = default;
};

// The selection the options give, but for --changed-since, whose set depends on each archive.
EntrySelection SettledSelection(const SelectionOptions& options);

// Raises UsageError for a --type that the sniffing does not know.
void CheckTypeName(const std::string& name);

} // namespace gritwheel::cli
