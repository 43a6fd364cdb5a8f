#pragma once

#include <string>
#include <string_view>

namespace gritwheel {

// The host's path form: on Windows "\" and ":" end folder parts, elsewhere "/" does.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline bool EndsFolderPart(char c) {
    return c == '\\' || c == ':';
}
#else
inline constexpr char kPathSeparator = '/';
inline bool EndsFolderPart(char c) {
    return c == '/';
}
#endif

// Calls `visit` with each part of a folder path in order, as a std::string_view, leaving out
// the empty and "." parts, which name the folder they are in.
template <class Visit> void ForEachFolderPart(std::string_view folder, Visit&& visit) {
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = start;
        while (end < folder.size() && !EndsFolderPart(folder[end])) {
            ++end;
        }
        const std::string_view part = folder.substr(start, end - start);
        if (!part.empty() && part != ".") {
            visit(part);
        }
        start = end + 1;
    }
}

// Everything up to and including the last folder end; empty when there is none.
std::string FolderPart(std::string_view path);
// Everything after the last folder end; the whole text when there is none.
std::string FilePart(std::string_view path);
// Whether a folder path without its closing folder end leaves nothing to make: an empty one, and
// on Windows also a drive such as "C:" (or any text shorter than three characters).
bool IsTopOfFolderChain(std::string_view folder);
// The path with a folder end after it, unless it has one.
std::string WithSeparator(std::string path);
// The path made absolute against the current folder, without resolving links.
std::string AbsolutePath(const std::string& path);

} // namespace gritwheel
