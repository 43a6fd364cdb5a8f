#pragma once

#include <cstddef>

namespace gritwheel {

// The registry behind RegisteredTemporaryName, as each system's interruption handler sees it.

// The longest name the registry holds; a longer one goes unregistered.
inline constexpr std::size_t kLongestRegisteredName = 4095;

using RemoveName = void (*)(int folder, const char* name) noexcept;

// Calls `remove` for every name registered at this moment, with the folder it was registered
// under. It neither allocates nor locks, so a signal handler may call it.
void RemoveRegisteredNames(RemoveName remove) noexcept;

} // namespace gritwheel
