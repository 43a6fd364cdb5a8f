#include "FilesBelow.h"

#include "FileErrors.h"

#include <algorithm>
#include <filesystem>

namespace gritwheel {

std::vector<std::string> RegularFilesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(fs::path(folder), error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code typeError;
        if (walk->is_regular_file(typeError)) {
            files.push_back(walk->path().string());
        }
    }
    if (error) {
        throw CannotOpenFile(folder, error);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace gritwheel
