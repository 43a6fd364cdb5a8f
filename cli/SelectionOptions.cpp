#include "SelectionOptions.h"

#include "UsageError.h"
#include "xpac/EntryType.h"

namespace gritwheel::cli {

EntrySelection SettledSelection(const SelectionOptions& options) {
    EntrySelection selection;
    selection.Only = options.Only;
    selection.Exclude = options.Exclude;
    selection.IgnoreCase = options.IgnoreCase;
    selection.UnknownOnly = options.UnknownOnly;
    for (const std::string& name : options.Types) {
        selection.Types.push_back(*TypeNamed(name));
    }
    return selection;
}

void CheckTypeName(const std::string& name) {
    if (!TypeNamed(name)) {
        std::string known;
        for (int t = 0; t < static_cast<int>(EntryType::Unknown); ++t) {
            known +=
                std::string(t == 0 ? "" : ", ") + std::string(TypeName(static_cast<EntryType>(t)));
        }
        throw UsageError("unknown type \"" + name + "\" (" + known + ")");
    }
}

} // namespace gritwheel::cli
