#include "CommandLineParser.h"

#include "CommandTable.h"
#include "OptionTable.h"

#include <algorithm>
#include <optional>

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

// Whether `arg` names `option`, long or short.
bool Names(const OptionDefinition& option, std::string_view arg) {
    return option.Long == arg || (!option.Short.empty() && option.Short == arg);
}

// The help or version that replaces the command, or empty.
std::string_view InsteadOfCommand(const std::vector<std::string>& args, std::size_t optionsEnd) {
    if (args[0] == "help") {
        return "help";
    }
    const auto end = args.begin() + static_cast<std::ptrdiff_t>(optionsEnd);
    for (const OptionDefinition& option : Options()) {
        if (option.Kind == OptionKind::ActsAsCommand &&
            std::find_if(args.begin(), end,
                         [&](const std::string& arg) { return Names(option, arg); }) != end) {
            return option.ActsAs;
        }
    }
    return {};
}

// The help asked for one command alone: "xpac list --help", "xpac help list".
std::string HelpSubject(const std::vector<std::string>& args) {
    const std::size_t at = args[0] == "help" ? 1 : 0;
    if (at < args.size() && FindCommand(args[at]) != nullptr) {
        return args[at];
    }
    return {};
}

std::size_t EditDistance(std::string_view from, std::string_view to) {
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// The option of `command` nearest to the unknown `given`: for a one-letter "-q", the first whose
// long name starts with that letter, or else holds it; else the fewest edits away, the table's
// first of a tie.
std::string_view NearestOption(std::string_view given, std::string_view command) {
    std::vector<std::string_view> names;
    for (const OptionDefinition& option : Options()) {
        if (option.Kind == OptionKind::ActsAsCommand ||
            TakenByCommand(option, command) != nullptr) {
            names.push_back(option.Long);
        }
    }
    if (given.size() == 2 && given[0] == '-') {
        for (const std::string_view name : names) {
            if (name.size() > 2 && name[2] == given[1]) {
                return name;
            }
        }
        for (const std::string_view name : names) {
            if (name.find(given[1], 2) != std::string_view::npos) {
                return name;
            }
        }
    }
    std::string_view nearest = names.front();
    std::size_t fewest = EditDistance(given, nearest);
    for (const std::string_view name : names) {
        const std::size_t edits = EditDistance(given, name);
        if (edits < fewest) {
            nearest = name;
            fewest = edits;
        }
    }
    return nearest;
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
        if (instead == "help") {
            line.HelpSubject = HelpSubject(args);
        }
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
        // Before the options end, every text that starts with a dash is an option, known or
        // not, as getopt reads them; "-" alone stays an argument (standard input).
        if (optionsEnded || anyText || arg.size() < 2 || arg[0] != '-') {
            line.Operands.push_back(arg);
            continue;
        }
        // "--name=value", and "-oVALUE" for a short option.
        std::string name = arg;
        std::optional<std::string> attached;
        if (arg.starts_with("--")) {
            if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
                name = arg.substr(0, equals);
                attached = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            attached = arg.substr(2);
        }
        const OptionDefinition* option = FindOption(name);
        if (option == nullptr) {
            throw UsageError("\"" + line.Command + "\" takes no option " + name +
                             " (did you mean " + std::string(NearestOption(name, line.Command)) +
                             "?)");
        }
        if (TakenByCommand(*option, line.Command) == nullptr) {
            throw UsageError("\"" + line.Command + "\" takes no option " + name);
        }
        std::string value;
        if (option->Value.empty()) {
            if (attached) {
                throw UsageError(name + " takes no value");
            }
        } else if (attached) {
            value = *attached;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        option->Store(line, name, value);
    }
    // Standard input is read once: a second list of it would be empty.
    std::vector<std::string> lists = line.MoreNamesPaths;
    lists.push_back(line.NamesPath);
    lists.insert(lists.end(), line.MergePaths.begin(), line.MergePaths.end());
    if (std::count(lists.begin(), lists.end(), "-") > 1) {
        throw UsageError("\"-\" (standard input) is given for two lists");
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
