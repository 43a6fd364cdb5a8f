#include "HelpText.h"

#include "CommandTable.h"
#include "OptionTable.h"
#include "platform/Error.h"

#include <string_view>
#include <vector>

namespace gritwheel::cli {

namespace {

constexpr std::size_t kWidth = 80;
// Where an option's lines start, after its names.
constexpr std::size_t kOptionTextColumn = 17;
constexpr std::string_view kCommandTextIndent = "      ";

// Each line of `text` after `indent`, and a line feed after each.
std::string Indented(std::string_view text, std::string_view indent) {
    std::string lines;
    // The `<=` gives an empty text one line, of the indent alone. For "a", a line feed and "b",
    // size 3, start goes 0, 2 and then 4, which ends it after two lines; at the last one find
    // returns npos and min turns that into the size.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines += std::string(indent) + std::string(text.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return lines;
}

// "  unpack [--names FILE] ... ARCHIVE...", wrapped under its first option.
std::string UsageOf(const CommandDefinition& command, std::string_view lead = "  ") {
    std::vector<std::string> parts;
    for (const OptionDefinition& option : Options()) {
        const TakenBy* taken = TakenByCommand(option, command.Name);
        if (taken == nullptr) {
            continue;
        }
        std::string part = std::string(option.Long);
        if (!option.Value.empty()) {
            part += ' ';
            part += ValueFor(option, *taken);
        }
        parts.push_back(taken->Required ? part : "[" + part + (option.Repeats ? "]..." : "]"));
    }
    if (!command.Operands.Shown.empty()) {
        const std::string operand =
            std::string(command.Operands.Shown) + (command.Operands.Max == kAnyCount ? "..." : "");
        parts.push_back(command.Operands.Min == 0 ? "[" + operand + "]" : operand);
    }
    std::string usage = std::string(lead) + std::string(command.Name);
    const std::size_t indent = usage.size();
    std::size_t lineLength = usage.size();
    for (const std::string& part : parts) {
        if (lineLength + 1 + part.size() > kWidth) {
            usage += '\n';
            usage.append(indent, ' ');
            lineLength = indent;
        }
        usage += " " + part;
        lineLength += 1 + part.size();
    }
    return usage + "\n";
}

// Without the "unpack, list: " that says in the whole text which commands take the option.
std::string_view WithoutCommandNames(std::string_view help) {
    const std::size_t colon = help.find(": ");
    if (colon == std::string_view::npos ||
        help.substr(0, colon).find('\n') != std::string_view::npos) {
        return help;
    }
    for (std::size_t start = 0; start < colon;) {
        const std::size_t end = std::min(help.find(", ", start), colon);
        if (FindCommand(help.substr(start, end - start)) == nullptr) {
            return help;
        }
        start = end + 2;
    }
    return help.substr(colon + 2);
}

std::string OptionLines(const OptionDefinition& option, std::string_view help) {
    std::string names = "  ";
    if (!option.Short.empty()) {
        names += std::string(option.Short) + ", ";
    }
    names += option.Long;
    if (!option.Value.empty()) {
        names += ' ';
        names += option.Value;
    }
    const std::string indent(kOptionTextColumn, ' ');
    // Names that leave less than two blanks before the text's column stand on a line of their own.
    if (names.size() + 2 > kOptionTextColumn) {
        return names + "\n" + Indented(help, indent);
    }
    const std::string lines = Indented(help, indent);
    return names + lines.substr(names.size());
}

} // namespace

std::string HelpText() {
    std::string text = "Usage: xpac COMMAND [OPTIONS] [--] [ARGUMENTS]\n"
                       "Unpacks Gritwheel XPAC archives, as the desktop program does.\n"
                       "\n"
                       "Commands:\n";
    for (const CommandDefinition& command : Commands()) {
        text += UsageOf(command) + Indented(command.Help, kCommandTextIndent);
    }
    text += "\nOptions:\n";
    for (const OptionDefinition& option : Options()) {
        if (!option.Help.empty()) {
            text += OptionLines(option, option.Help);
        }
    }
    return text +
           "\n"
           "list prints one row per entry as it reads them. In table and tsv a name's tab, line "
           "feed,\n"
           "carriage return and backslash show as \\t \\n \\r \\\\, other control bytes and DEL "
           "as\n"
           "\\xHH. In json a name that is not UTF-8 is read as Latin-1 and also given as\n"
           "\"name_bytes\", its bytes in hexadecimal.\n"
           "\n"
           "Exit status: 0 every archive completed; 1 an archive was rejected, a run failed, the "
           "list\n"
           "given with --names cannot be read, the folder given with --output is missing, the "
           "output\n"
           "cannot be written or memory ran out;\n"
           "2 a usage error; 3 the hash library cannot be found or bound. diff, as cmp: 0 the "
           "same,\n"
           "1 different, 2 trouble (what 1 is for the other commands).\n"
           "Every line on standard error starts with \"xpac: \".\n";
}

} // namespace gritwheel::cli

namespace gritwheel::cli {

std::string CommandHelpText(std::string_view name) {
    const CommandDefinition* command = FindCommand(name);
    if (command == nullptr) {
        throw Error("No command \"" + std::string(name) + "\"");
    }
    std::string text = UsageOf(*command, "Usage: xpac ") +
                       Indented(command->Help, kCommandTextIndent) + "\nOptions:\n";
    for (const OptionDefinition& option : Options()) {
        // --, --help and --version go with every command.
        const bool taken =
            option.Kind != OptionKind::ForCommands || TakenByCommand(option, name) != nullptr;
        if (taken && !option.Help.empty()) {
            text += OptionLines(option, WithoutCommandNames(option.Help));
        }
    }
    return text;
}

} // namespace gritwheel::cli
