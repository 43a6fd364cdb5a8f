#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

// Failed when the archive was rejected or the pack was refused or failed (nothing is written
// then); a list given with --names that cannot be read goes on to the caller.
ExitStatus RunPack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
// Reads the archive only: the library is not called.
ExitStatus RunInfo(const CommandLine& line, const HashLibrary& library, StandardOutput& out);

// What the options cannot say alone: pack needs --like.
void CheckPack(const CommandLine& line);

} // namespace gritwheel::cli
