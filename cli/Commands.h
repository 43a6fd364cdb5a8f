#pragma once

#include "CommandLine.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

inline constexpr const char* kVersionText = "v0.0.1a [r3]";

// Each returns the exit status: 0 done, 1 an archive was rejected or a run failed.
int RunUnpack(const CommandLine& line, const HashLibrary& library);
int RunList(const CommandLine& line, const HashLibrary& library);
int RunHash(const CommandLine& line, const HashLibrary& library);
int RunNames(const CommandLine& line, const HashLibrary& library);

} // namespace gritwheel::cli
