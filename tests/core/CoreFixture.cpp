/*
 * Gives the core tests their common ground: scratch folders, raw file access, folder snapshots,
 * name bases hashed through the loaded hash library, and child processes for work that has to fail
 * or that changes process-wide state. The read and write helpers throw std::runtime_error, so a
 * broken setup shows up as an exception and not as a puzzling comparison. The fork-based helpers
 * run a callback in the child and bring its outcome back as an exit code, in RunInChild together
 * with text sent through a pipe. The mount and user helpers change the calling process itself, so
 * they belong inside such a callback, with EnterPrivateMountNamespace called before a mount is
 * made.
 */
#include "CoreFixture.h"

#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#endif

namespace gritwheel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    // The process id keeps names apart between processes running at once, and the counter keeps
    // them apart within one process.
    static unsigned counter = 0;
    for (;;) {
        const fs::path candidate =
            fs::temp_directory_path() / ("gritwheel-core-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(counter++));
        if (CreateDirectoryA(candidate.string().c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        // A name left by an earlier process with the same id leads to the next number. Other
        // failures would come back for each candidate and keep the loop going forever, so they
        // throw.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("cannot create " + candidate.string());
        }
    }
#else
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // afterwards it holds the name of the created folder.
    std::string pattern = (fs::temp_directory_path() / "gritwheel-core-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning LF into CR LF, so the file's length and offsets are
    // those of `bytes`.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that could not be opened is already in a failed state here, so this one check
    // covers the open and the write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the failbit of `bytes`; str() still returns the empty
    // string.
    bytes << in.rdbuf();
    return bytes.str();
}

#ifdef _WIN32
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path);
    }
    DWORD returned = 0;
    // Without the sparse mark NTFS would write every zero up to the last piece.
    bool written =
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
    // SetEndOfFile takes the current position as the file's length, so the pointer has to be moved
    // to `size` before it is called.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    written = written && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    for (const auto& [offset, bytes] : pieces) {
        // The offset travels as two 32-bit halves, so a piece lands at its place without a seek:
        // 0x123456789 becomes Offset 0x23456789 and OffsetHigh 1.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD count = 0;
        // After a failed step the && skips the later ones, yet the loop runs out and the handle is
        // closed before the throw. The helper WriteFile of this namespace hides the system's
        // function of that name; passing `&at`, whose type is global, lets argument-dependent
        // lookup find the system's one.
        written = written &&
                  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, &at) &&
                  count == bytes.size();
    }
    CloseHandle(file);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}
#else
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create " + path);
    }
    // Growing the empty file this way writes no data: the gaps between the pieces are holes that
    // read as zeros.
    bool written = ::ftruncate(descriptor, static_cast<off_t>(size)) == 0;
    for (const auto& [offset, bytes] : pieces) {
        // pwrite takes the offset with the call and leaves the file position alone. A short count
        // is treated as a failure, not continued.
        written = written &&
                  ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                      static_cast<ssize_t>(bytes.size());
    }
    ::close(descriptor);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}
#endif

std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            // generic_string separates the parts with "/" on every host, so a test can spell its
            // expected keys one way.
            files[fs::relative(item.path(), folder).generic_string()] =
                ReadFile(item.path().string());
        }
    }
    return files;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted before tests compare
    // them with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

const HashRoutine& LibraryHash() {
    // Both statics are built on the first call, the library first. The lambda refers to `library`
    // without capturing it, and destruction in reverse order lets the routine go before the
    // library it calls. If binding throws, the next call tries again.
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    static const HashRoutine routine = [](const std::string& text) { return library.Hash(text); };
    return routine;
}

PathHash PathHashOf(const std::string& path) {
    return LibraryHash()(HashedText(path));
}

std::string ListText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

NameBase NameBaseOf(const std::vector<std::string>& lines) {
    NameBase base;
    base.Lines = NameList(lines);
    // The keys are computed from base.Lines, so the lines are assigned first. The routine is the
    // one PathHashOf uses, which lets entries built with PathHashOf match these lines.
    base.Keys = BuildHashKeys(base.Lines, LibraryHash(), [] {});
    return base;
}

void RecordingSink::EntryStarting(const EntryReport& report) {
    // The row's name is a string of its own, so tests can read it after the run has ended and the
    // report is gone.
    rows.push_back({report.Index, report.Count, report.Name, report.Known, report.Entry});
}

#ifndef _WIN32
ChildResult RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& work) {
    // The limit set below is inherited by no one but the child, so the test process keeps its own.
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // Past the limit the write fails with EFBIG instead of the signal ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Lowering the hard limit along with the soft one keeps unprivileged work from raising it
        // again.
        const rlimit fileSize{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        // No exception may leave this block, or the child would go on running the parent's tests
        // as a second copy. _exit then ends it without running destructors or exit handlers, so
        // the child does not remove a TempFolder that the parent still uses.
        int code = 0;
        // Handlers are tried from top to bottom, so a StreamWriteError gets code 1 whether or not
        // it also counts as a FileError.
        try {
            work();
        } catch (const StreamWriteError&) {
            code = 1;
        } catch (const FileError&) {
            code = 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    pid_t waited = 0;
    // A signal arriving in the parent can interrupt the wait with EINTR while the child still
    // runs; other errors leave the loop and end as OtherFailure.
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // An exit code exists only after a normal exit, so WIFEXITED is asked before WEXITSTATUS is
    // used.
    if (waited != child || !WIFEXITED(status)) {
        return ChildResult::OtherFailure;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return ChildResult::Completed;
    case 1:
        return ChildResult::StreamWriteFailed;
    case 2:
        return ChildResult::OtherFileError;
    default:
        return ChildResult::OtherFailure;
    }
}
#endif

namespace {
// The name as the tool's 8-bit file calls spell it: fs::path's own narrow form is UTF-8 on
// Windows, while the calls there use the system's code page.
std::string NativeName(const fs::path& path) {
#ifdef _WIN32
    const std::wstring wide = path.generic_wstring();
    // The first call has no buffer and returns the length needed, the second fills the string. As
    // the input length is given explicitly, no closing null is counted; an empty path gives 0 and
    // an empty name.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), name.data(), length,
                        nullptr, nullptr);
    return name;
#else
    return path.generic_string();
#endif
}

std::string ReadPath(const fs::path& path) {
    // Opening by fs::path and not by the narrow name lets Windows read files whose names the code
    // page cannot spell; the narrow form serves just the message.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + NativeName(path));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

std::map<std::string, std::string> TreeSnapshot(const fs::path& folder, const fs::path& skipped) {
    std::map<std::string, std::string> tree;
    // The loop holds the iterator itself because disable_recursion_pending belongs to it and not
    // to the entry a range-for would hand out.
    for (auto item = fs::recursive_directory_iterator(folder);
         item != fs::recursive_directory_iterator(); ++item) {
        // Paths are compared by their text, so `skipped` has to be spelled as the iteration spells
        // it, starting with `folder` as given. The entry is left out and, being a folder, is not
        // descended into.
        if (!skipped.empty() && item->path() == skipped) {
            item.disable_recursion_pending();
            continue;
        }
        const std::string name = NativeName(fs::relative(item->path(), folder));
        // Links are tested first because is_directory follows them and would report a link to a
        // folder as a folder.
        if (item->is_symlink()) {
            tree[name] = "link to " + fs::read_symlink(item->path()).string();
        } else if (item->is_directory()) {
            // The slash records empty folders too and keeps them apart from empty files: "logs/"
            // against "logs", both with an empty value.
            tree[name + "/"] = "";
        } else {
            tree[name] = ReadPath(item->path());
        }
    }
    return tree;
}

#ifndef _WIN32
namespace {
void WriteAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than offered, so each round goes on from `done`.
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

// Reads errno, so it has to be called right after the failed system call, before something else
// can change the value.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SystemReason(errno));
}
} // namespace

ChildReport RunInChild(const std::function<std::string()>& work) {
    // The pipe is made before the fork so that both processes hold its ends; each closes the one
    // it does not use.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        int code = 0;
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
            code = 1;
        }
        WriteAll(pipeEnds[1], text);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    // The pipe is emptied before the child is waited for: a child with more text than the pipe
    // holds would block in write and never exit. The parent's own write end is closed by now,
    // since read reports the end of the data only when no write end is left open.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever text arrived before the signal is dropped in favour of the signal's number.
    if (WIFSIGNALED(status)) {
        return {false, "ended by signal " + std::to_string(WTERMSIG(status))};
    }
    // Text from a thrown exception comes with exit code 1, so it is reported with Returned false.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

bool ChildCanMount() {
    // The right to mount is tried out, not inferred from the user id, since root in a container
    // may lack it. A refusal throws in the child and comes back as an "exception: " text, which is
    // not "yes". The static keeps the answer, so the attempt is made once per process, and not at
    // all without root.
    static const bool canMount = RunningAsRoot() && RunInChild([] {
                                                        EnterPrivateMountNamespace();
                                                        return std::string("yes");
                                                    }).Text == "yes";
    return canMount;
}

void EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        Fail("unshare");
    }
    // Without this, mounts made here would show in the parent's namespace too.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Fail("making mounts private");
    }
}

void MountSmallFileSystem(const std::string& folder, std::size_t bytes) {
    // tmpfs counts in whole pages, so 5000 bytes become 8192 with pages of 4096. A size of 0 would
    // mean no limit.
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        Fail("mounting tmpfs on " + folder);
    }
}

void MakeReadOnly(const std::string& folder) {
    // A bind mount ignores MS_RDONLY when it is made, so the folder is first bound onto itself and
    // that mount is then remounted read-only. The file system underneath stays writable through
    // other paths.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        Fail("read-only bind mount of " + folder);
    }
}

void BecomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    // getpwnam returns null where the system has no such account; the fixed ids then take its
    // place.
    const uid_t user = nobody ? nobody->pw_uid : 65534;
    const gid_t group = nobody ? nobody->pw_gid : 65534;
    // The order matters: groups can be changed only while the process is still privileged, so the
    // user id goes last. Setting the real, effective and saved ids together leaves no way back to
    // root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
        ::setresuid(user, user, user) != 0) {
        Fail("dropping to nobody");
    }
}

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    // The iteration opens a descriptor of its own on this folder and counts it too, so compare two
    // results of this function, not one with a fixed number.
    for ([[maybe_unused]] const auto& item : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}
#endif

} // namespace gritwheel::testing
