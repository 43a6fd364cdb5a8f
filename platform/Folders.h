#pragma once

#include <string>
#include <system_error>

namespace gritwheel {

// True when the file system reports `path` as a folder; false when it is a file or absent.
bool IsFolder(const std::string& path);

// Raises CannotOpenFolder unless `path` is a folder; links to one are followed.
void RequireFolder(const std::string& path);

// Creates the one folder `path`; true when it was created or already is a folder.
bool MakeFolder(const std::string& path);

// The system's reason (errno, or GetLastError's on Windows) for the last MakeFolder that failed.
std::error_code LastFolderError();

} // namespace gritwheel
