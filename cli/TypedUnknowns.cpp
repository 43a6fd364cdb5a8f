/*
 * Builds the callback that picks an unknown entry's extension from its sniffed content, or an
 * empty one without the option.
 */
#include "TypedUnknowns.h"

#include "recovery/EntryType.h"

#include <string>

namespace gritwheel::cli {

UnknownExtension UnknownExtensionFor(const CommandLine& line) {
    if (!line.TypedUnknowns) {
        return {};
    }
    return [](const InputFile& archive, const XpacEntry& entry) {
        return std::string(TypeExtension(SniffEntryType(archive, entry)));
    };
}

} // namespace gritwheel::cli
