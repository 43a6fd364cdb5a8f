#pragma once

namespace gritwheel {

inline constexpr const char* kAppTitle = "Gritwheel XPAC Unpacker";
// Panel 1 from Exit during a run until the run ends.
inline constexpr const char* kExitingText = "Exiting after this archive\u2026";

// The open dialogs' pattern for archives. Windows matches it without regard to case; GTK matches
// a pattern exactly, so there each letter names both of its cases. Save dialogs keep "*.xpac",
// whose extension the toolkit may add to a typed name.
#ifdef _WIN32
inline constexpr const char* kArchivePattern = "*.xpac";
#else
inline constexpr const char* kArchivePattern = "*.[xX][pP][aA][cC]";
#endif

} // namespace gritwheel
