#pragma once

#include <cstddef>
#include <string>

namespace gritwheel {

// What a name is registered for. Each has its own part of the registry, so that older files
// kept aside never take the room of files being written.
enum class NameUse {
    FileInFlight, // a new file's temporary name, up to its commit
    KeptAside,    // an older file kept under a hidden name until its replacement stays
};

// A temporary name that the interruption handler removes while it is registered. The registry
// is a fixed table filled without allocation, so the handler may read it at any moment.
// Register a name before creating its file and call Created once the creation has ended, made
// or not: the handler waits for the creations in between, so that it sees their files.
class RegisteredTemporaryName {
public:
    RegisteredTemporaryName() = default;
    ~RegisteredTemporaryName() { Release(); }
    RegisteredTemporaryName(RegisteredTemporaryName&& other) noexcept;
    RegisteredTemporaryName& operator=(RegisteredTemporaryName&& other) noexcept;

    // `folder` is the descriptor the name is relative to (POSIX); it must stay open until
    // Release. On Windows `name` is the whole path and `folder` is not used. A name of a file
    // in flight is copied in, up to kLongestRegisteredName bytes; a kept-aside name is not: the
    // string must stay where it is, unchanged, until Release. False, with the name
    // unregistered, when the part of the table for `use` is full or the name is too long: only
    // the ordinary clean-up removes it then. Once the program is being stopped it does not
    // return: no new file may begin while the handler cleans up. Release waits while the
    // handler removes a kept-aside name.
    bool Register(int folder, const std::string& name,
                  NameUse use = NameUse::FileInFlight) noexcept;
    void Created() noexcept;
    void Release() noexcept;

private:
    int slot_ = -1;
};

// The registry itself, as each system's interruption handler sees it.

// The longest name the registry holds; a longer one goes unregistered.
inline constexpr std::size_t kLongestRegisteredName = 4095;
// Its room for each use: beyond it, Register says no.
inline constexpr std::size_t kRoomForFilesInFlight = 128;
inline constexpr std::size_t kRoomForKeptAsideNames = 16384;

using RemoveName = void (*)(int folder, const char* name) noexcept;
// Waits a millisecond or so; a signal handler may call it.
using PauseBriefly = void (*)() noexcept;

// For the interruption handler: from now on no name is registered (a thread that tries waits
// for the program's end), and `remove` is called once for every name registered before, with the
// folder it was registered under. A creation already under way on another thread is waited for,
// through at most kMostPausesForCreations calls of `pause`, so that its file is removed too. It
// neither allocates nor locks, so a signal handler may call it, on any thread.
void StopRegisteringAndRemoveNames(RemoveName remove, PauseBriefly pause) noexcept;

// About two seconds: a creation takes microseconds unless the disk hangs.
inline constexpr int kMostPausesForCreations = 2000;

} // namespace gritwheel
