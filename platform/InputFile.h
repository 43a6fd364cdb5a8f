#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gritwheel {

// Whether others may open a file for reading while it is open here (Windows only; elsewhere
// nothing locks a file).
enum class Sharing { None, Readers };

// A file opened read-only, read at explicit positions and through a read position of its own.
// Raises CannotOpenFile.
class InputFile {
public:
    explicit InputFile(const std::string& path, Sharing sharing = Sharing::None);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

    // Sequential reads through the file's read position.
    std::uint64_t Position() const { return position_; }
    void Seek(std::uint64_t position) { position_ = position; }
    std::size_t Read(void* buffer, std::size_t count);

    // On Windows a C runtime descriptor that owns the system's file handle.
    int Descriptor() const { return descriptor_; }

private:
    std::string path_;
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace gritwheel
