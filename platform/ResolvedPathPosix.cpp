#include "ResolvedPath.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace gritwheel {

namespace {
std::string RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool InOpenFileView(const std::string& folder) {
#ifdef __linux__
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
    return folder == "/dev/fd" || folder.starts_with("/dev/fd/");
#endif
}

std::string LinkText(const std::string& link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The path with every link along it resolved; the path as given where it cannot be.
std::string PathWithLinksResolved(const std::string& path) {
    const std::string resolved = RealPath(path);
    return resolved.empty() ? path : resolved;
}
} // namespace

PlaceToReplace PlaceOfFileToReplace(const std::string& path) {
    // As many links as the system itself follows in one path.
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        const std::size_t slash = current.rfind('/');
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            return {PathWithLinksResolved(current), {}};
        }
        const std::string folder = RealPath(
            slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash)));
        if (folder.empty()) {
            // Opening it says why the folder is not there.
            return {current, {}};
        }
        const std::string place = (folder == "/" ? folder : folder + "/") + name;
        if (InOpenFileView(folder)) {
            return {place, place};
        }
        struct stat status {};
        if (::lstat(place.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return {place, {}};
        }
        const std::string target = LinkText(place);
        if (target.empty()) {
            return {place, {}};
        }
        current = target.front() == '/' ? target : folder + "/" + target;
    }
    // Opening it reports the loop.
    return {current, {}};
}

} // namespace gritwheel
