#pragma once

#include <stdint.h>

#ifdef _WIN32
// GritwheelLib.def exports the routine under the game's decorated name, and only that name.
#define GRITWHEEL_EXPORT
#define GRITWHEEL_CALL __stdcall
#else
#define GRITWHEEL_EXPORT __attribute__((visibility("default")))
#define GRITWHEEL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The path hash of a NUL-terminated 8-bit text.
GRITWHEEL_EXPORT uint32_t GRITWHEEL_CALL zurvhash(const char* text);

#ifdef __cplusplus
}
#endif
