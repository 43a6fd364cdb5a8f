#pragma once

#include <cstddef>

namespace gritwheel {

// The registry behind RegisteredTemporaryName, as each system's interruption handler sees it.

// The longest name the registry holds; a longer one goes unregistered.
inline constexpr std::size_t kLongestRegisteredName = 4095;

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
