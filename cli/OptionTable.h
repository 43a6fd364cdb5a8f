#pragma once

#include "CommandLine.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel::cli {

// A command that takes an option, and the value the option shows in its usage when the command
// takes fewer of the option's words.
struct TakenBy {
    std::string_view Command;
    std::string_view Value = {};
    // The command cannot go without it (its Check says so); the usage shows it unbracketed.
    bool Required = false;
};

enum class OptionKind {
    ForCommands,   // taken by the commands it names, in their own place on the line
    ActsAsCommand, // anywhere before the options end: the program does this instead of a command
    EndOfOptions,  // what follows is an argument, whatever it looks like
};

// One option of the companion: how it is written, what it takes, which commands take it, how
// --help and the man page tell it, and what it does to the command line.
struct OptionDefinition {
    std::string_view Long;
    std::string_view Short = {};
    std::string_view Value = {}; // a placeholder (FILE), or the words taken (table|tsv|json)
    bool ValueIsWords = false;
    bool Repeats = false; // each value kept
    OptionKind Kind = OptionKind::ForCommands;
    std::vector<TakenBy> Commands = {};
    std::string_view ActsAs = {}; // the ActsAsCommand kind: what the program does
    // --help's lines, a line feed between them; empty when the commands' own lines tell it.
    std::string_view Help = {};
    // The man page's paragraph, in roff.
    std::string_view Manual = {};
    // Stores the value (empty for a flag) in the line; `given` is the name as written. Raises
    // UsageError for a value the option does not take.
    void (*Store)(CommandLine& line, std::string_view given, const std::string& value) = nullptr;
};

// Every option, in the order the usage texts and the man page give them.
std::span<const OptionDefinition> Options();

// The option named `arg`, long or short; none for any other text.
const OptionDefinition* FindOption(std::string_view arg);
// The command's row of the option; none when the command does not take it.
const TakenBy* TakenByCommand(const OptionDefinition& option, std::string_view command);
// The value as `command`'s usage shows it.
std::string_view ValueFor(const OptionDefinition& option, const TakenBy& taken);

} // namespace gritwheel::cli
