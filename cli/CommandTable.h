#pragma once

#include "CommandLine.h"
#include "ExitStatus.h"
#include "StandardOutput.h"
#include "hashlib/HashLibrary.h"

#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

namespace gritwheel::cli {

// Runs a command whose line has been read; a failure to write `out` goes on as
// StandardOutputError.
using CommandRun = ExitStatus (*)(const CommandLine& line, const HashLibrary& library,
                                  StandardOutput& out);

inline constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// One command of the companion. Its options are the rows of the option table that name it. A
// new command is a row here with its Run function, and its options' rows naming it; the parse,
// --help and the man page's option list follow, and a test asks for its synopsis on the page.
// What a command takes after its options: what an argument is (ARCHIVE), as the usage shows it,
// and how many.
struct OperandCount {
    std::string_view Shown = {};
    std::size_t Min = 0;
    std::size_t Max = 0; // kAnyCount: no limit
};

struct CommandDefinition {
    std::string_view Name;
    OperandCount Operands = {};
    // Every argument is an operand, also one that starts with "--"; only a first "--" ends the
    // options.
    bool TakesAnyText = false;
    // --help's lines under the usage, a line feed between them.
    std::string_view Help = {};
    CommandRun Run = nullptr;
    // What the options cannot say alone; raises UsageError.
    void (*Check)(const CommandLine& line) = nullptr;
    // The status a failure ends the command with, when it is not a usage error or the hash
    // library's: diff's differences take 1, so its trouble takes 2.
    ExitStatus FailureStatus = ExitStatus::Failed;
};

// The status `error` ends `command` with.
ExitStatus FailureStatusOf(const CommandDefinition& command, const std::exception& error);

// Every command, in the order --help gives them.
std::span<const CommandDefinition> Commands();
// The command named `name`; none for any other text.
const CommandDefinition* FindCommand(std::string_view name);

} // namespace gritwheel::cli
