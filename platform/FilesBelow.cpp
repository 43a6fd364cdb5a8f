#include "FilesBelow.h"

#include "FileErrors.h"

#include <algorithm>
#include <filesystem>

namespace gritwheel {

std::vector<std::string> RegularFilesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // The folder the walk goes into next, which is the one that failed when a step fails.
    std::string entered = folder;
    fs::recursive_directory_iterator walk(fs::path(folder), error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code typeError;
        if (walk->is_regular_file(typeError)) {
            files.push_back(walk->path().string());
        }
        entered = walk->path().string();
    }
    if (error) {
        throw CannotOpenFile(entered, error);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace gritwheel
