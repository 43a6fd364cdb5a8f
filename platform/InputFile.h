#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gritwheel {

// Whether others may open a file for reading while it is open here (Windows only; elsewhere
// nothing locks a file).
enum class Sharing { None, Readers };

// What the path may name. An archive is read at positions, so it must be a regular file; a
// list may also be a pipe or a FIFO, read once from start to end.
enum class InputKind { RegularFile, RegularFileOrStream };

// A file below a folder, reached without following a link in any part below the folder: the
// folder itself and the folders above it are the user's, their links followed.
struct PathBelowFolder {
    std::string Folder;       // ending in the separator
    std::string RelativePath; // in the host's path form
};

// The reason given for a link that a file below a folder is not read through.
inline constexpr const char* kLinkNotFollowed = "A link, not followed";

// Which file an open file is, and which version of it: a file replaced since has another
// number, one written since another size or time of its last write.
struct FileVersion {
    std::uint64_t Device = 0;
    std::uint64_t Number = 0;
    std::uint64_t Size = 0;
    std::int64_t WrittenNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

// A file opened read-only, read at explicit positions and through a read position of its own.
// Raises CannotOpenFile, for anything but a regular file with the reason "Not a regular file"
// (a folder keeps the system's reason); a FIFO is refused without waiting for a writer.
class InputFile {
public:
    explicit InputFile(const std::string& path, Sharing sharing = Sharing::None,
                       InputKind kind = InputKind::RegularFile);
    // A regular file below a folder; a link in its place or in that of a folder on the way is
    // refused with the reason kLinkNotFollowed (on Windows any reparse point: a junction too).
    explicit InputFile(const PathBelowFolder& place);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Path() const { return path_; }
    // Zero for a stream, whose size is known only once it has been read.
    std::uint64_t Size() const { return size_; }
    // The size the file has now, which another program may have changed since it was opened.
    std::uint64_t SizeNow() const;
    // The file's version as it is now.
    FileVersion Version() const;
    // A pipe, FIFO or device opened as InputKind::RegularFileOrStream: read it with ReadNext.
    bool IsStream() const { return stream_; }

    // Reads the next bytes of a stream, up to `count`; 0 at its end.
    std::size_t ReadNext(void* buffer, std::size_t count);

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
    bool stream_ = false;
};

} // namespace gritwheel
