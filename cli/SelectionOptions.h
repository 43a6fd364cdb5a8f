#pragma once

#include "CommandLine.h"
#include "namebase/NameBase.h"
#include "xpac/UnpackRun.h"

#include <string>

namespace gritwheel::cli {

// Whether the line selects entries at all.
bool SelectsEntries(const CommandLine& line);

// The entries the line's selection options take in `archive`: a name that some --only pattern
// matches (any name without --only) and no --exclude pattern does, unknown with --unknown, of
// a --type when given, added or changed since --changed-since. None when the line selects
// nothing. --changed-since diffs the archives here, and raises what that raises.
EntrySelection SelectionFor(const CommandLine& line, const std::string& archive,
                            const NameBase& base);

// Raises UsageError for a --type that the sniffing does not know.
void CheckTypeName(const std::string& name);

} // namespace gritwheel::cli
