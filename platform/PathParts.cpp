/*
 * Splits and completes path texts by the host's rule for where a folder part ends. FolderPart and
 * FilePart cut at the same index, so their results joined give back the path. AbsolutePath alone
 * asks the system, since it needs the current folder.
 */
#include "PathParts.h"

#ifdef _WIN32
#include <vector>
#include <windows.h>
#else
#include <filesystem>
#endif

namespace gritwheel {

namespace {
// The index just past the last folder end: 2 for "a/b.txt" where "/" ends a part, giving "a/" and
// "b.txt", and 0 for "b.txt".
std::size_t AfterLastFolderEnd(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (EndsFolderPart(path[i - 1])) {
            return i;
        }
    }
    return 0;
}
} // namespace

bool IsTopOfFolderChain(std::string_view folder) {
#ifdef _WIN32
    return folder.size() < 3;
#else
    return folder.empty();
#endif
}

std::string WithSeparator(std::string path) {
    // Emptiness is tested first because back() needs at least one character.
    if (path.empty() || !EndsFolderPart(path.back())) {
        path += kPathSeparator;
    }
    return path;
}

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
#ifdef _WIN32
    // The system's own rule, in the code page's 8-bit text; it also folds "." and ".." parts.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) {
            return path;
        }
        // On success the length leaves out the NUL and is below the buffer size; otherwise it is
        // the size needed with the NUL, and the next round uses that.
        if (length < buffer.size()) {
            return std::string(buffer.data(), length);
        }
        buffer.resize(length);
    }
#else
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path), ignored);
    return ignored ? path : absolute.string();
#endif
}

} // namespace gritwheel
