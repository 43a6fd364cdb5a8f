#include "ResolvedPath.h"

namespace gritwheel {

std::string PathWithLinksResolved(const std::string& path) {
    return path;
}

PlaceToReplace PlaceOfFileToReplace(const std::string& path) {
    return {path, {}};
}

} // namespace gritwheel
