/*
 * Tests and creates folders with the Windows API, taking failure reasons from the thread's last
 * error. LastFolderError must be called before another API call replaces that value.
 */
#include "FileErrors.h"
#include "Folders.h"

#include <windows.h>

namespace gritwheel {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RequireFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw CannotOpenFolder(path, LastWindowsError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // The attribute query succeeded and left no error to report, so the code is supplied here.
        throw CannotOpenFolder(path, WindowsError(ERROR_DIRECTORY));
    }
}

bool MakeFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0 ||
           (GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path));
}

std::error_code LastFolderError() {
    return LastWindowsError();
}

} // namespace gritwheel
