#include "FileContents.h"
#include "ProcessRun.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <windows.h>

namespace gritwheel::testing {

namespace {

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const { return handle_; }
    HANDLE* Out() { return &handle_; }
    void Close() {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) {
            CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// One argument as the C runtime's parser reads it back: quoted when it holds a blank or a
// quote, with the backslashes before a quote doubled.
std::string Quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

unsigned NextProcessNumber() {
    static std::atomic<unsigned> number{0};
    return ++number;
}

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

} // namespace

ProcessResult RunProcessReadingOutput(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, const ChildSetup& setup,
                                      const OutputReader& reader) {
    if (setup) {
        throw std::logic_error("a set-up inside the child needs POSIX");
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle outputRead;
    OwnedHandle outputWrite;
    if (!CreatePipe(outputRead.Out(), outputWrite.Out(), &inherited, 0) ||
        !SetHandleInformation(outputRead.Get(), HANDLE_FLAG_INHERIT, 0)) {
        throw SystemError("CreatePipe");
    }
    // Each its own, so that programs started side by side in one folder keep theirs apart.
    const std::string errPath = folder + "\\.stderr-" + std::to_string(NextProcessNumber());
    OwnedHandle error(CreateFileA(errPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    OwnedHandle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr));
    if (error.Get() == INVALID_HANDLE_VALUE || input.Get() == INVALID_HANDLE_VALUE) {
        throw SystemError("CreateFile");
    }
    std::string commandLine = Quoted(program);
    for (const std::string& arg : args) {
        commandLine += " " + Quoted(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outputWrite.Get();
    startup.hStdError = error.Get();
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        throw SystemError("CreateProcess of " + program);
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);
    // The child holds its own copies; the pipe ends when the child closes its output.
    outputWrite.Close();
    error.Close();
    input.Close();

    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(outputRead.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        if (!reader(std::string_view(buffer, got))) {
            break;
        }
    }
    outputRead.Close();
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD status = 0;
    if (!GetExitCodeProcess(process.Get(), &status)) {
        throw SystemError("GetExitCodeProcess");
    }
    ProcessResult result;
    result.Status = static_cast<int>(status);
    result.Err = ReadFile(errPath);
    std::remove(errPath.c_str());
    return result;
}

} // namespace gritwheel::testing
