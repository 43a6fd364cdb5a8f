#pragma once

namespace gritwheel {

// What a run tells its user, the same in every front end.
inline constexpr const char* kInvalidArchiveText = "Invalid XPAC archive!";
inline constexpr const char* kUnpackedText = "XPAC Archive Successfully Unpacked.";

} // namespace gritwheel
