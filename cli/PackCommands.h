#pragma once

#include "CommandLine.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

#include <functional>
#include <string>

namespace gritwheel::cli {

// Exit status as for the other commands: 0 done; 1 the archive was rejected or the pack was
// refused or failed (nothing is written then), or the list given with --names cannot be read.
int RunPack(const CommandLine& line, const HashLibrary& library, StandardOutput& out);
int RunInfo(const CommandLine& line, StandardOutput& out);

// Takes pack's --like, --add and --compact into `line`; false when `arg` is none of them for
// this command. `value` gives the option's value or raises UsageError.
bool TakePackOption(CommandLine& line, const std::string& arg,
                    const std::function<const std::string&()>& value);
// What the options cannot say alone: pack needs --like; info shows as table or json.
void CheckPackOptions(const CommandLine& line);

} // namespace gritwheel::cli
