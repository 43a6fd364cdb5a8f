#pragma once

#include "CommandLine.h"
#include "xpac/UnpackRun.h"

namespace gritwheel::cli {

// The extension rule of unpack --typed-unknowns, or none without it.
UnknownExtension UnknownExtensionFor(const CommandLine& line);

} // namespace gritwheel::cli
