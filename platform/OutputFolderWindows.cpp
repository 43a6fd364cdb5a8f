/*
 * Does the folder work by path text and file attributes alone; no handle is opened, and
 * descriptor_ is -1 in the folders made here. AtPath checks the starting folder, Child creates a
 * missing one and passes the name to ExistingChild, which has the last word on what lies there.
 * The path_ of each result ends in a folder end, so a child's name can be appended directly.
 */
#include "FileErrors.h"
#include "OutputFolder.h"
#include "PathParts.h"

#include <utility>
#include <windows.h>

namespace gritwheel {

OutputFolder::OutputFolder(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    descriptor_ = std::exchange(other.descriptor_, -1);
    path_ = std::move(other.path_);
    return *this;
}

OutputFolder::~OutputFolder() = default;

OutputFolder OutputFolder::AtPath(const std::string& path, const std::string& forFile) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw CannotCreateFile(forFile, LastWindowsError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // The attribute call succeeded, so the system holds no error for this case and the code is
        // supplied here.
        throw CannotCreateFile(forFile, WindowsError(ERROR_DIRECTORY));
    }
    return OutputFolder(-1, WithSeparator(path));
}

OutputFolder OutputFolder::Child(const std::string& name, const std::string& forFile,
                                 bool* made) const {
    const std::string path = path_ + name;
    // Set before the lookup, so that a folder found in place is reported as not made.
    if (made != nullptr) {
        *made = false;
    }
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const bool madeHere = CreateDirectoryA(path.c_str(), nullptr) != 0;
        // This error means that the name appeared after the lookup above; `made` stays false, and
        // ExistingChild checks what it is.
        if (!madeHere && GetLastError() != ERROR_ALREADY_EXISTS) {
            throw CannotCreateFile(forFile, LastWindowsError());
        }
        if (made != nullptr) {
            *made = madeHere;
        }
    }
    return ExistingChild(name, forFile);
}

OutputFolder OutputFolder::ExistingChild(const std::string& name,
                                         const std::string& forFile) const {
    const std::string path = path_ + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw CannotCreateFile(forFile, LastWindowsError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // Something other than a folder, such as a plain file, has the name.
        throw CannotCreateFile(forFile, WindowsError(ERROR_ALREADY_EXISTS));
    }
    // A junction or a folder link would lead the files below it out of the tree.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        throw CannotCreateFile(forFile, WindowsError(ERROR_CANT_RESOLVE_FILENAME));
    }
    return OutputFolder(-1, path + kPathSeparator);
}

FolderIdentity OutputFolder::Identity() const {
    // The same value for every folder; RemoveEmptyChild leaves its identity argument unused here.
    return {};
}

bool OutputFolder::Removed() const noexcept {
    return GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// RemoveDirectoryA fails on a folder that still has entries, so its content is kept; the failure
// is not reported.
void OutputFolder::RemoveEmptyChild(const std::string& name, const FolderIdentity&) const noexcept {
    RemoveDirectoryA((path_ + name).c_str());
}

} // namespace gritwheel
