#include "PathParts.h"

#include <filesystem>

namespace gritwheel {

namespace {
std::size_t AfterLastFolderEnd(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (EndsFolderPart(path[i - 1])) {
            return i;
        }
    }
    return 0;
}
} // namespace

std::string FolderPart(std::string_view path) {
    return std::string(path.substr(0, AfterLastFolderEnd(path)));
}

std::string FilePart(std::string_view path) {
    return std::string(path.substr(AfterLastFolderEnd(path)));
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), ignored);
    return ignored ? path : absolute.string();
}

} // namespace gritwheel
