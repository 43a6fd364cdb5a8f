#pragma once

namespace gritwheel {

inline constexpr const char* kAppTitle = "Gritwheel XPAC Unpacker";

} // namespace gritwheel
