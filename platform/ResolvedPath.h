#pragma once

#include <string>

namespace gritwheel {

// Where a file that is to be replaced (or made) lies.
struct PlaceToReplace {
    // Every link along the path followed, the last one too, also when what it leads to is not
    // there yet: a new file is then made where the link leads instead of in the link's place.
    std::string Path;
    // Not empty when the way leads into the system's view of open files (/dev/stdin,
    // /proc/self/fd/N): the file there stands for whatever the process has open, not for a
    // place in a folder, and is named here.
    std::string OpenFileView;
};
// On Windows the path as given.
PlaceToReplace PlaceOfFileToReplace(const std::string& path);

} // namespace gritwheel
