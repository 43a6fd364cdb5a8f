#include "CommandLineParser.h"

#include "CommandTable.h"
#include "OptionTable.h"

#include <algorithm>

namespace gritwheel::cli {

namespace {

// Where the options end: at the first "--" after the command; for a command that takes any
// text, only when "--" comes first, so that a "--" among the texts is an operand.
std::size_t EndOfOptions(const std::vector<std::string>& args, bool anyText) {
    if (anyText) {
        return args.size() > 1 && args[1] == "--" ? 1 : args.size();
    }
    return static_cast<std::size_t>(std::find(args.begin() + 1, args.end(), "--") - args.begin());
}

// The help or version that replaces the command, or empty.
std::string_view InsteadOfCommand(const std::vector<std::string>& args, std::size_t optionsEnd) {
    if (args[0] == "help") {
        return "help";
    }
    const auto end = args.begin() + static_cast<std::ptrdiff_t>(optionsEnd);
    for (const OptionDefinition& option : Options()) {
        if (option.Kind == OptionKind::ActsAsCommand &&
            std::find(args.begin(), end, option.Long) != end) {
            return option.ActsAs;
        }
    }
    return {};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    if (args.empty()) {
        throw UsageError("no command given");
    }
    const CommandDefinition* command = FindCommand(args[0]);
    const bool anyText = command != nullptr && command->TakesAnyText;
    const std::string_view instead = InsteadOfCommand(args, EndOfOptions(args, anyText));
    if (!instead.empty()) {
        line.Command = instead;
        return line;
    }
    if (command == nullptr) {
        throw UsageError("unknown command \"" + args[0] + "\"");
    }
    line.Command = args[0];
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--" && (!anyText || i == 1)) {
            optionsEnded = true;
            continue;
        }
        // A text that starts with "--" is an option, known or not; of the one-dash ones only
        // those the table names, so that "-" and "-x" stay arguments.
        const OptionDefinition* option = FindOption(arg);
        if (optionsEnded || anyText ||
            !(arg.starts_with("--") || (option != nullptr && option->Short == arg))) {
            line.Operands.push_back(arg);
            continue;
        }
        if (option == nullptr || TakenByCommand(*option, line.Command) == nullptr) {
            throw UsageError("\"" + line.Command + "\" takes no option " + arg);
        }
        std::string value;
        if (!option->Value.empty()) {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            value = args[++i];
        }
        option->Store(line, arg, value);
    }
    if (line.Operands.size() < command->Operands.Min ||
        line.Operands.size() > command->Operands.Max) {
        throw UsageError("wrong number of arguments for \"" + line.Command + "\"");
    }
    if (command->Check != nullptr) {
        command->Check(line);
    }
    return line;
}

} // namespace gritwheel::cli
