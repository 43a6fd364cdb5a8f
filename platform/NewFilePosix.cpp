#include "FileErrors.h"
#include "NewFile.h"
#include "OutputFolder.h"
#include "PathParts.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace gritwheel {

namespace {
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

NewFileWay DefaultWay() {
    const char* named = std::getenv("GRITWHEEL_NAMED_TEMPORARY_FILES");
    return named == nullptr || *named == '\0' ? NewFileWay::Unnamed
                                              : NewFileWay::UnderTemporaryName;
}

std::atomic<NewFileWay>& ChosenWay() {
    static std::atomic<NewFileWay> way{DefaultWay()};
    return way;
}

// Whether linking an unnamed file in directly works here; it needs CAP_DAC_READ_SEARCH on
// older kernels.
std::atomic<bool> directLinkWorks{true};

// An unnamed file is linked in through its /proc entry (the direct way needs a capability).
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// File systems without unnamed files say so in one of these ways; old kernels take the flag
// for O_DIRECTORY and refuse to write to a folder.
bool RefusesUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Links the unnamed file in under `name`: directly where the process may, else through its
// /proc entry, whose lookup makes each small file about a fifth slower. Returns linkat's
// result, errno set.
int LinkUnnamed(int descriptor, int folder, const char* name) {
    if (directLinkWorks && ChosenWay() == NewFileWay::Unnamed) {
        const int linked = ::linkat(descriptor, "", folder, name, AT_EMPTY_PATH);
        if (linked == 0 || errno != ENOENT) {
            return linked;
        }
    }
    char procEntry[32];
    std::snprintf(procEntry, sizeof procEntry, "/proc/self/fd/%d", descriptor);
    const int linked = ::linkat(AT_FDCWD, procEntry, folder, name, AT_SYMLINK_FOLLOW);
    if (linked == 0 && ChosenWay() == NewFileWay::Unnamed) {
        directLinkWorks = false; // the direct way was refused, not the folder
    }
    return linked;
}

std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    return ".xpac-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}
} // namespace

void ChooseNewFileWay(NewFileWay way) {
    ChosenWay() = way;
}

void ChooseDefaultNewFileWay() {
    ChosenWay() = DefaultWay();
}

NewFile::NewFile(const std::string& path) : path_(path), folder_(AT_FDCWD), name_(path) {
    // A folder of that name would refuse the file only at Commit, after all the writing.
    struct stat status {};
    if (FilePart(path).empty() ||
        (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
        throw CannotCreateFile(path, std::make_error_code(std::errc::is_a_directory));
    }
    Open();
}

NewFile::NewFile(const OutputFolder& folder, const std::string& name, const std::string& path)
    : path_(path), outputFolder_(&folder), folder_(folder.Descriptor()), name_(name) {
    if (name.empty()) {
        throw CannotCreateFile(path, std::make_error_code(std::errc::is_a_directory));
    }
    Open();
}

void NewFile::Open() {
#ifdef O_TMPFILE
    if (ChosenWay() != NewFileWay::UnderTemporaryName && CanLinkUnnamedFiles()) {
        const std::string folderPart = folder_ == AT_FDCWD ? FolderPart(name_) : std::string();
        descriptor_ = ::openat(folder_, folderPart.empty() ? "." : folderPart.c_str(),
                               O_TMPFILE | O_WRONLY | O_CLOEXEC, kCreateMode);
        if (descriptor_ >= 0) {
            return;
        }
        if (!RefusesUnnamedFiles(errno)) {
            throw CannotCreateFile(path_, LastErrnoError());
        }
    }
#endif
    OpenUnderTemporaryName();
}

void NewFile::OpenUnderTemporaryName() {
    const std::string folderPart = FolderPart(name_);
    do {
        temporaryName_ = folderPart + TemporaryName();
        // Registered before it exists, so that no moment is left in which a signal misses it.
        registered_.Register(folder_, temporaryName_);
        descriptor_ = ::openat(folder_, temporaryName_.c_str(), kCreateFlags, kCreateMode);
        registered_.Created();
    } while (descriptor_ < 0 && errno == EEXIST);
    if (descriptor_ < 0) {
        const std::error_code error = LastErrnoError();
        registered_.Release();
        temporaryName_.clear();
        throw CannotCreateFile(path_, error);
    }
}

void NewFile::Write(const void* data, std::size_t count) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw StreamWriteError(LastErrnoError());
        }
        if (written == 0) {
            throw StreamWriteError(std::make_error_code(std::errc::no_space_on_device));
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void NewFile::Commit() {
    if (temporaryName_.empty()) {
        // Linking fails when the name exists, which keeps the create exclusive: an old file
        // (or a link in its place) is replaced by a rename, never opened or followed.
        if (LinkUnnamed(descriptor_, folder_, name_.c_str()) != 0) {
            if (errno != EEXIST) {
                const std::error_code error = LastErrnoError();
                Discard();
                throw CannotCreateFile(path_, error);
            }
            const std::string folderPart = FolderPart(name_);
            int linked = -1;
            do {
                temporaryName_ = folderPart + TemporaryName();
                registered_.Register(folder_, temporaryName_);
                linked = LinkUnnamed(descriptor_, folder_, temporaryName_.c_str());
                registered_.Created();
            } while (linked != 0 && errno == EEXIST);
            if (linked != 0 ||
                ::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
                const std::error_code error = LastErrnoError();
                if (linked != 0) {
                    temporaryName_.clear();
                }
                Discard();
                throw CannotCreateFile(path_, error);
            }
            registered_.Release();
            temporaryName_.clear();
        }
        CloseCommitted();
        return;
    }
    // CommitKeepingOlder may have closed it already.
    const int descriptor = std::exchange(descriptor_, -1);
    if (descriptor >= 0 && ::close(descriptor) != 0) {
        const std::error_code error = LastErrnoError();
        Discard();
        throw StreamWriteError(error);
    }
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
        const std::error_code error = LastErrnoError();
        Discard();
        throw CannotCreateFile(path_, error);
    }
    registered_.Release();
    temporaryName_.clear();
    committed_ = true;
}

namespace {
FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}
} // namespace

std::optional<OlderFile> NewFile::CommitKeepingOlder() {
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        throw StreamWriteError(LastErrnoError());
    }
    const FileIdentity identity = IdentityOf(status);
    // Where the name is free, the new file takes it as it is.
    if (temporaryName_.empty()) {
        if (LinkUnnamed(descriptor_, folder_, name_.c_str()) == 0) {
            CloseCommitted();
            return OlderFile(name_, identity);
        }
        if (errno != EEXIST) {
            const std::error_code error = LastErrnoError();
            Discard();
            throw CannotCreateFile(path_, error);
        }
    } else if (::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only one of this run's writers makes each name, so the look and the rename cannot be
        // overtaken by the run itself.
        Commit();
        return OlderFile(name_, identity);
    }
#ifdef RENAME_EXCHANGE
    // A folder, a link or a device in the way is replaced (or refused) as Commit does it. A
    // temporary name has had its look already.
    if ((temporaryName_.empty() &&
         ::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) ||
        !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // Known to the stop-signal clean-up from before the swap until the hidden name is gone, by
    // its whole path: the writer may close its folder meanwhile. Without room for it the
    // replacement is not kept aside: it waits its turn instead.
    RegisteredTemporaryName kept;
    std::unique_ptr<const std::string> keptPath;
    const std::string folderPath = outputFolder_ != nullptr ? outputFolder_->Path() : "";
    const auto registerKept = [&] {
        kept.Release(); // before the name it points at goes
        keptPath = std::make_unique<const std::string>(folderPath + temporaryName_);
        return kept.Register(AT_FDCWD, *keptPath, NameUse::KeptAside);
    };
    if (temporaryName_.empty()) {
        const std::string folderPart = FolderPart(name_);
        int linked = -1;
        do {
            temporaryName_ = folderPart + TemporaryName();
            if (!registerKept()) {
                registered_.Release();
                temporaryName_.clear();
                return std::nullopt;
            }
            // Commit renames it if the swap is refused.
            registered_.Register(folder_, temporaryName_);
            linked = LinkUnnamed(descriptor_, folder_, temporaryName_.c_str());
            registered_.Created();
            kept.Created();
        } while (linked != 0 && errno == EEXIST);
        if (linked != 0) {
            const std::error_code error = LastErrnoError();
            kept.Release();
            temporaryName_.clear();
            Discard();
            throw CannotCreateFile(path_, error);
        }
    } else {
        if (!registerKept()) {
            return std::nullopt;
        }
        kept.Created();
    }
    // Closed before the swap: once the new file holds the name, nothing of it may fail.
    if (::close(std::exchange(descriptor_, -1)) != 0) {
        const std::error_code error = LastErrnoError();
        kept.Release();
        Discard();
        throw StreamWriteError(error);
    }
    if (::renameat2(folder_, temporaryName_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) !=
        0) {
        const std::error_code error = LastErrnoError();
        kept.Release();
        if (error == std::errc::invalid_argument || error == std::errc::function_not_supported ||
            error == std::errc::operation_not_supported ||
            error == std::errc::no_such_file_or_directory) {
            return std::nullopt; // Commit renames the temporary name over it
        }
        Discard();
        throw CannotCreateFile(path_, error);
    }
    // The temporary name holds the older file now.
    registered_.Release();
    committed_ = true;
    return OlderFile(name_, std::exchange(temporaryName_, {}), std::move(keptPath), identity,
                     std::move(kept));
#else
    return std::nullopt;
#endif
}

void NewFile::CloseCommitted() {
    committed_ = true;
    if (::close(std::exchange(descriptor_, -1)) != 0) {
        throw StreamWriteError(LastErrnoError());
    }
}

namespace {
// Whether `name` in `folder` is still the regular file `identity` names.
bool StillHeld(const OutputFolder& folder, const std::string& name, const FileIdentity& identity) {
    struct stat status {};
    return ::fstatat(folder.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode) && IdentityOf(status) == identity;
}
} // namespace

void OlderFile::Drop(const OutputFolder& folder) noexcept {
    if (path_) {
        ::unlinkat(folder.Descriptor(), hidden_.c_str(), 0);
        LetGo();
    }
}

void OlderFile::PutBack(const OutputFolder& folder) noexcept {
    if (!path_) {
        if (hidden_.empty() && StillHeld(folder, name_, replacement_)) {
            ::unlinkat(folder.Descriptor(), name_.c_str(), 0);
        }
        return;
    }
    if (StillHeld(folder, name_, replacement_)) {
        ::renameat(folder.Descriptor(), hidden_.c_str(), folder.Descriptor(), name_.c_str());
    }
    LetGo();
}

namespace {
// Whether the process `maker` runs, as far as this process can tell; a process of another user
// runs too (the system refuses to signal it).
bool Runs(std::uint64_t maker) {
    const auto process = static_cast<pid_t>(maker);
    if (process <= 0 || static_cast<std::uint64_t>(process) != maker) {
        return true; // no process of this system: not this program's name, so left alone
    }
    return process == ::getpid() || ::kill(process, 0) == 0 || errno != ESRCH;
}

struct CloseFolderListing {
    void operator()(DIR* listing) const { ::closedir(listing); }
};
} // namespace

void RemoveStaleTemporaryNames(const OutputFolder& folder) {
    // A descriptor of its own: reading a folder moves the position its descriptor shares.
    const int descriptor = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    const std::unique_ptr<DIR, CloseFolderListing> listing(::fdopendir(descriptor));
    if (!listing) {
        ::close(descriptor);
        return;
    }
    while (const dirent* item = ::readdir(listing.get())) {
        const std::optional<std::uint64_t> maker = MakerOfTemporaryName(item->d_name);
        if (!maker || Runs(*maker)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder.Descriptor(), item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(folder.Descriptor(), item->d_name, 0);
        }
    }
}

void NewFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryName_.empty()) {
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    }
    registered_.Release();
    committed_ = true;
}

} // namespace gritwheel
