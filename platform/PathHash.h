#pragma once

#include <cstdint>

namespace gritwheel {

// The outside hash routine's result for a path text.
using PathHash = std::uint32_t;

// The routine as the library exports it: a NUL-terminated text in, its hash out.
#ifdef _WIN32
using RawHashRoutine = std::uint32_t(__stdcall*)(const char*);
#else
using RawHashRoutine = std::uint32_t (*)(const char*);
#endif

} // namespace gritwheel
