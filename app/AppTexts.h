#pragma once

namespace gritwheel {

inline constexpr const char* kAppTitle = "Gritwheel XPAC Unpacker";
// Panel 1 from Exit during a run until the run ends.
inline constexpr const char* kExitingText = "Exiting after this archive\u2026";

} // namespace gritwheel
