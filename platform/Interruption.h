#pragma once

#include <atomic>
#include <string>

namespace gritwheel {

// Prepares the program for being stopped from outside: SIGINT, SIGTERM and SIGHUP (on Windows
// Ctrl+C and a closing console) first remove the temporary names of files in flight, then end
// the program as the signal would; a file-size limit becomes a write error instead of a kill.
// A signal the parent left ignored stays ignored. Call once, at the start of the program.
void PrepareForInterruption();

// A temporary name that the interruption handler removes while it is registered. The registry
// is a fixed table filled without allocation, so the handler may read it at any moment; when
// it is full the name goes unregistered and is only removed by the ordinary clean-up.
// Register a name before creating its file and call Created once the creation has ended, made
// or not: the handler waits for the creations in between, so that it sees their files.
class RegisteredTemporaryName {
public:
    RegisteredTemporaryName() = default;
    ~RegisteredTemporaryName() { Release(); }
    RegisteredTemporaryName(const RegisteredTemporaryName&) = delete;
    RegisteredTemporaryName& operator=(const RegisteredTemporaryName&) = delete;

    // `folder` is the descriptor the name is relative to (POSIX); it must stay open until
    // Release. On Windows `name` is the whole path and `folder` is not used. Once the program
    // is being stopped it does not return: no new file may begin while the handler cleans up.
    void Register(int folder, const std::string& name) noexcept;
    void Created() noexcept;
    void Release() noexcept;

private:
    int slot_ = -1;
};

} // namespace gritwheel
