#include "ShellCompletion.h"

#include "CommandTable.h"
#include "OptionTable.h"
#include "platform/Error.h"

#include <vector>

namespace gritwheel::cli {

namespace {

enum class ValueKind { None, Words, Folder, File, Free };

// What an option's value is, for the shells: its words, a folder, a file, or free text (a
// number, a pattern).
ValueKind KindOf(const OptionDefinition& option) {
    if (option.Value.empty()) {
        return ValueKind::None;
    }
    if (option.ValueIsWords) {
        return ValueKind::Words;
    }
    if (option.Value == "DIR") {
        return ValueKind::Folder;
    }
    if (option.Value == "N" || option.Value == "PATTERN" || option.Value == "TYPE") {
        return ValueKind::Free;
    }
    return ValueKind::File;
}

// "table|tsv" as "table tsv".
std::string WordsOf(std::string_view value) {
    std::string words(value);
    for (char& c : words) {
        c = c == '|' ? ' ' : c;
    }
    return words;
}

// The options a command takes, with the one row that tells its value.
struct TakenOption {
    const OptionDefinition* Option;
    std::string_view Value;
};

std::vector<TakenOption> OptionsOf(const CommandDefinition& command) {
    std::vector<TakenOption> taken;
    if (command.TakesAnyText) {
        return taken; // every argument is its text
    }
    for (const OptionDefinition& option : Options()) {
        if (const TakenBy* row = TakenByCommand(option, command.Name); row != nullptr) {
            taken.push_back({&option, ValueFor(option, *row)});
        }
    }
    return taken;
}

std::string CommandNames() {
    std::string names;
    for (const CommandDefinition& command : Commands()) {
        names += std::string(command.Name) + " ";
    }
    return names + "help";
}

// The option names that go with every command: --help, -h, --version.
std::string EveryCommandsOptions() {
    std::string names;
    for (const OptionDefinition& option : Options()) {
        if (option.Kind == OptionKind::ActsAsCommand) {
            names += ' ';
            names += option.Long;
            if (!option.Short.empty()) {
                names += ' ';
                names += option.Short;
            }
        }
    }
    return names;
}

// The first line of an option's help, without the commands it names: fish and zsh show it.
std::string Description(const OptionDefinition& option) {
    std::string_view help = option.Help;
    const std::size_t colon = help.find(": ");
    const std::size_t lineEnd = help.find('\n');
    if (colon != std::string_view::npos && colon < lineEnd) {
        help = help.substr(colon + 2);
    }
    std::string text(help.substr(0, help.find('\n')));
    std::string plain;
    for (const char c : text) {
        // Kept out: the quotes and brackets each shell's syntax gives a meaning.
        if (c != '\'' && c != '[' && c != ']' && c != ':' && c != '\\' && c != '"') {
            plain += c;
        }
    }
    return plain;
}

} // namespace

std::string BashCompletion() {
    std::string text = "# bash completion for xpac, made from its option table\n"
                       "_xpac() {\n"
                       "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    COMPREPLY=()\n"
                       "    if ((COMP_CWORD == 1)); then\n"
                       "        COMPREPLY=($(compgen -W \"" +
                       CommandNames() + EveryCommandsOptions() +
                       "\" -- \"$cur\"))\n"
                       "        return\n"
                       "    fi\n"
                       "    local options=\"" +
                       EveryCommandsOptions().substr(1) +
                       "\" files=-f\n"
                       "    case ${COMP_WORDS[1]} in\n";
    for (const CommandDefinition& command : Commands()) {
        text += "    " + std::string(command.Name) + ")\n        case $prev in\n";
        std::string names;
        for (const TakenOption& taken : OptionsOf(command)) {
            const OptionDefinition& option = *taken.Option;
            std::string spelled = std::string(option.Long);
            if (!option.Short.empty()) {
                spelled = std::string(option.Short) + "|" + spelled;
            }
            names += ' ';
            names += option.Long;
            if (!option.Short.empty()) {
                names += ' ';
                names += option.Short;
            }
            switch (KindOf(option)) {
            case ValueKind::None:
                break;
            case ValueKind::Words:
                text += "        " + spelled + ") COMPREPLY=($(compgen -W \"" +
                        WordsOf(taken.Value) + "\" -- \"$cur\")); return ;;\n";
                break;
            case ValueKind::Folder:
                text +=
                    "        " + spelled + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
                break;
            case ValueKind::File:
                text +=
                    "        " + spelled + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
                break;
            case ValueKind::Free:
                text += "        " + spelled + ") return ;;\n";
                break;
            }
        }
        text += "        esac\n        options=\"" + (names.empty() ? "" : names.substr(1) + " ") +
                "$options\"";
        if (command.TakesAnyText || command.Operands.Max == 0) {
            text += " files=";
        }
        text += " ;;\n";
    }
    text += "    help) ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \"" + CommandNames() +
            "\" -- \"$cur\")); return ;;\n"
            "    *) return ;;\n"
            "    esac\n"
            "    if [[ $cur == -* ]]; then\n"
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "    elif [[ -n $files ]]; then\n"
            "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
            "    fi\n"
            "}\n"
            "complete -o filenames -F _xpac xpac\n";
    return text;
}

std::string ZshCompletion() {
    std::string text = "#compdef xpac\n"
                       "# zsh completion for xpac, made from its option table\n"
                       "_xpac() {\n"
                       "    if (( CURRENT == 2 )); then\n"
                       "        compadd -- " +
                       CommandNames() + EveryCommandsOptions() +
                       "\n"
                       "        return\n"
                       "    fi\n"
                       "    local command=$words[2]\n"
                       "    shift words\n"
                       "    (( CURRENT-- ))\n"
                       "    case $command in\n";
    for (const CommandDefinition& command : Commands()) {
        text += "    " + std::string(command.Name) + ")\n        _arguments";
        for (const TakenOption& taken : OptionsOf(command)) {
            const OptionDefinition& option = *taken.Option;
            std::string action;
            switch (KindOf(option)) {
            case ValueKind::None:
                break;
            case ValueKind::Words:
                action = std::string(":").append(option.Value) + ":(" + WordsOf(taken.Value) + ")";
                break;
            case ValueKind::Folder:
                action = std::string(":").append(option.Value) + ":_directories";
                break;
            case ValueKind::File:
                action = std::string(":").append(option.Value) + ":_files";
                break;
            case ValueKind::Free:
                action = std::string(":").append(option.Value) + ": ";
                break;
            }
            const std::string described =
                std::string("[").append(Description(option)) + "]" + action;
            for (const std::string_view name : {option.Long, option.Short}) {
                if (!name.empty()) {
                    text += " \\\n            '*" + std::string(name) + described + "'";
                }
            }
        }
        const std::string shown =
            command.Operands.Shown.empty() ? "ARGUMENT" : std::string(command.Operands.Shown);
        text += command.TakesAnyText ? " \\\n            '*:" + shown + ": '"
                                     : " \\\n            '*:" + shown + ":_files'";
        text += " ;;\n";
    }
    text += "    esac\n"
            "}\n"
            "_xpac \"$@\"\n";
    return text;
}

std::string FishCompletion() {
    std::string text = "# fish completion for xpac, made from its option table\n"
                       "complete -c xpac -f\n"
                       "complete -c xpac -n __fish_use_subcommand -a '" +
                       CommandNames() + "'\n";
    for (const OptionDefinition& option : Options()) {
        if (option.Kind == OptionKind::ActsAsCommand) {
            text += "complete -c xpac -l " + std::string(option.Long.substr(2)) +
                    (option.Short.empty() ? "" : " -s " + std::string(option.Short.substr(1))) +
                    " -d '" + Description(option) + "'\n";
        }
    }
    for (const CommandDefinition& command : Commands()) {
        const std::string when =
            "complete -c xpac -n '__fish_seen_subcommand_from " + std::string(command.Name) + "'";
        if (!command.TakesAnyText && command.Operands.Max != 0) {
            text += when + " -F\n";
        }
        for (const TakenOption& taken : OptionsOf(command)) {
            const OptionDefinition& option = *taken.Option;
            std::string line = when + " -l " + std::string(option.Long.substr(2));
            if (!option.Short.empty()) {
                line += " -s " + std::string(option.Short.substr(1));
            }
            switch (KindOf(option)) {
            case ValueKind::None:
                break;
            case ValueKind::Words:
                line += " -x -a '" + WordsOf(taken.Value) + "'";
                break;
            case ValueKind::Folder:
                line += " -x -a '(__fish_complete_directories)'";
                break;
            case ValueKind::File:
                line += " -r -F";
                break;
            case ValueKind::Free:
                line += " -x";
                break;
            }
            text += line + " -d '" + Description(option) + "'\n";
        }
    }
    return text;
}

std::string ShellCompletion(std::string_view shell) {
    if (shell == "bash") {
        return BashCompletion();
    }
    if (shell == "zsh") {
        return ZshCompletion();
    }
    if (shell == "fish") {
        return FishCompletion();
    }
    throw Error("No completion for the shell \"" + std::string(shell) + "\" (bash, zsh or fish)");
}

} // namespace gritwheel::cli
