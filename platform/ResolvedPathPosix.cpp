/*
 * Resolves links with realpath, which allocates its result when given no buffer; the unique_ptr
 * releases that with free.
 */
#include "ResolvedPath.h"

#include <cstdlib>
#include <memory>

namespace gritwheel {

std::string PathWithLinksResolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

} // namespace gritwheel
