#pragma once

#include <string>

namespace gritwheel {

// An output file that never stays behind incomplete. When no file of that name exists it is
// created exclusively and written in place; when one does, the data goes to a temporary file
// beside it that Commit renames over the old one. Destroyed without Commit, it removes what it
// wrote and leaves any old file as it was. Raises CannotCreateFile and StreamWriteError.
class NewFile {
public:
    explicit NewFile(const std::string& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Descriptor() const { return descriptor_; }
    void Write(const void* data, std::size_t count);
    void Commit();

private:
    void Discard() noexcept;

    std::string path_;
    std::string temporaryPath_; // empty when writing in place
    int descriptor_ = -1;
    bool committed_ = false;
};

} // namespace gritwheel
