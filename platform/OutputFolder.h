#pragma once

#include <cstdint>
#include <string>

namespace gritwheel {

// Which folder a name held, to tell later whether it still holds it: a folder removed and made
// again may get the same number, but not the same time of birth where the system keeps one.
struct FolderIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Number = 0;
    std::int64_t BornSeconds = 0;
    std::uint32_t BornNanoseconds = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// One folder of an output tree, held open so that files and folders are made inside the very
// folder that was checked, whatever happens to its name meanwhile. On POSIX systems it is a
// descriptor; on Windows its path, checked once to be a real folder.
class OutputFolder {
public:
    // The folder at `path`, links on the way followed as given (the output root may be one).
    // Raises CannotCreateFile naming `forFile`.
    static OutputFolder AtPath(const std::string& path, const std::string& forFile);

    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&& other) noexcept;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    // The folder `name` inside this one, made when missing. A link (on Windows any reparse
    // point: a junction, a folder link) or a file in its place is refused, so nothing is ever
    // written through it. `made`, when given, tells whether this call made it. Raises
    // CannotCreateFile naming `forFile`.
    OutputFolder Child(const std::string& name, const std::string& forFile,
                       bool* made = nullptr) const;
    // The same for a folder that must exist already: a missing one is refused too.
    OutputFolder ExistingChild(const std::string& name, const std::string& forFile) const;

    // Which folder this is, to tell later whether a name still holds it (none on Windows,
    // where folders are held by path).
    FolderIdentity Identity() const;
    // True when the folder held was removed meanwhile: what is made in it fails.
    bool Removed() const noexcept;

    // Removes the folder `name` inside this one if it is empty and still the folder `identity`
    // names (on Windows, if it is empty); anything else stays.
    void RemoveEmptyChild(const std::string& name, const FolderIdentity& identity) const noexcept;

    int Descriptor() const { return descriptor_; }
    // The folder's path, ending in the separator.
    const std::string& Path() const { return path_; }

private:
    OutputFolder(int descriptor, std::string path);

    int descriptor_ = -1;
    std::string path_;
};

} // namespace gritwheel
