#pragma once

#include <string>

namespace gritwheel {

// An exclusive lock on a file by path, held for its lifetime, so that runs that read and then
// replace the file follow each other. A run that waited may find the file replaced by the one
// before it (a rename over it): it then locks the file that now has the path. With
// `createMissing` a file that is not there is made empty. Anything but a regular file (a FIFO, a
// device, a folder) is refused at once, without waiting on it. On Windows, where a file opened to
// be replaced cannot be renamed over, it holds nothing. Raises CannotOpenFile.
class FileLock {
public:
    FileLock(const std::string& path, bool createMissing);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int descriptor_ = -1;
};

} // namespace gritwheel
