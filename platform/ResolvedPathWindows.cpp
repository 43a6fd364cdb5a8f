#include "ResolvedPath.h"

namespace gritwheel {

PlaceToReplace PlaceOfFileToReplace(const std::string& path) {
    return {path, {}};
}

} // namespace gritwheel
