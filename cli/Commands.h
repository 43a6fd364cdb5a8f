#pragma once

#include "CommandLine.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

inline constexpr const char* kVersionText = "v0.0.1a [r3]";

// Each returns the exit status: 0 done, 1 an archive was rejected, a run failed or the list given
// with --names cannot be read. A failure to write `out` goes on as StandardOutputError.
int RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

} // namespace gritwheel::cli
