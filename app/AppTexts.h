#pragma once

namespace gritwheel {

inline constexpr const char* kAppTitle = "Gritwheel XPAC Unpacker";
inline constexpr const char* kVersionText = "v0.0.1a [r3]";

} // namespace gritwheel
