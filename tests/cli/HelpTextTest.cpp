// --help as the tables make it: each command's usage and the options' lines.
#include "cli/HelpText.h"

#include "cli/CommandTable.h"
#include "cli/OptionTable.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using gritwheel::cli::HelpText;

// The usage of `command`: from its line to the first line of its description, which starts
// in the seventh column.
std::string UsageIn(const std::string& help, std::string_view command) {
    // The newline and two blanks before the name, and the blank after it, keep the search from
    // stopping at the word inside a description or at a longer command name.
    std::size_t start = help.find("\n  " + std::string(command) + " ");
    if (start == std::string::npos) {
        return "";
    }
    std::size_t end = start + 1;
    do {
        // Each pass moves to the start of the next line. A wrapped usage line is indented by 2 +
        // the name's length + 1, so 7 blanks for "list", and its seventh column is still blank. A
        // three-letter command would wrap at 6 blanks and be taken for the description.
        end = help.find('\n', end) + 1;
    } while (help.compare(end, 6, "      ") != 0 || help[end + 6] == ' ');
    return help.substr(start + 1, end - start - 1);
}

TEST(HelpTextTest, EachUsageWrapsUnderItsFirstArgumentWithinEightyColumns) {
    const std::string help = HelpText();
    EXPECT_EQ(UsageIn(help, "unpack"),
              "  unpack [--names FILE] [--output DIR] [--jobs N] [--typed-unknowns]\n"
              "         [--only PATTERN]... [--exclude PATTERN]... [--ignore-case] [--unknown]\n"
              "         [--type TYPE]... [--changed-since OLD] [--quiet] ARCHIVE...\n");
    EXPECT_EQ(UsageIn(help, "discover"),
              "  discover [--names FILE] [--from PATH]... [--format table|tsv] [--append]\n"
              "           [--accept made] [--append-to FILE] [--rounds N] [--max-candidates N]\n"
              "           [--threads N] [--quiet] ARCHIVE...\n");
    // The first line is exactly 80 columns wide, the widest allowed. The second stops at 57, as
    // the format option with its blank would bring it to 83.
    EXPECT_EQ(UsageIn(help, "list"),
              "  list [--names FILE] [--only PATTERN]... [--exclude PATTERN]... [--ignore-case]\n"
              "       [--unknown] [--type TYPE]... [--changed-since OLD]\n"
              "       [--format table|tsv|json] [--digest] ARCHIVE\n");
    EXPECT_EQ(UsageIn(help, "diff"),
              "  diff [--names FILE] [--format table|tsv|json] [--all] OLD NEW\n");
    EXPECT_EQ(UsageIn(help, "hash"), "  hash TEXT...\n");
    EXPECT_EQ(UsageIn(help, "names"), "  names [--names FILE] [--collisions] [--merge OTHER]...\n");
    // The texts above pin some commands; this holds the width for what the table lists.
    // std::getline drops the newline, so it does not count.
    for (const gritwheel::cli::CommandDefinition& command : gritwheel::cli::Commands()) {
        std::istringstream usage(UsageIn(help, command.Name));
        for (std::string line; std::getline(usage, line);) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

TEST(HelpTextTest, OptionsLineUpTheirTextInOneColumn) {
    const std::string help = HelpText();
    // Cut at the heading, so that the searches below cannot match a usage line.
    const std::string options = help.substr(help.find("\nOptions:\n"));
    // The text starts after 17 columns. "  --names FILE" takes 14 and leaves room, but "  -o,
    // --output DIR" takes 18, so its text goes to the next line.
    EXPECT_NE(options.find("\n  --names FILE   the name list to use"), std::string::npos);
    EXPECT_NE(options.find("\n  -o, --output DIR\n                 make each archive's folder"),
              std::string::npos)
        << options;
    EXPECT_NE(options.find("\n  --             the end of the options: what follows is an "
                           "archive or a text, even\n                 \"--help\"\n"),
              std::string::npos)
        << options;
    // Each option with lines of its own is there once, in the table's order.
    std::size_t at = 0;
    for (const gritwheel::cli::OptionDefinition& option : gritwheel::cli::Options()) {
        if (option.Help.empty()) {
            continue;
        }
        const std::string name = "\n  " +
                                 (option.Short.empty() ? "" : std::string(option.Short) + ", ") +
                                 std::string(option.Long);
        // The names end in a blank or at the line's end.
        const auto next = [&](std::size_t from) {
            // One option's name may begin another's: a search for --append also meets --append-to,
            // where the next character is a hyphen, and must go on.
            std::size_t found = options.find(name, from);
            while (found != std::string::npos && options[found + name.size()] != ' ' &&
                   options[found + name.size()] != '\n') {
                found = options.find(name, found + 1);
            }
            return found;
        };
        const std::size_t found = next(at);
        // This has to stop the test, because npos + 1 wraps to 0 and the search below would start
        // over from the top.
        ASSERT_NE(found, std::string::npos) << name;
        EXPECT_EQ(next(found + 1), std::string::npos) << name;
        // The next option is searched for only after this one, which is what checks the order.
        at = found + 1;
    }
}

// "xpac diff --help": the usage, the command's lines and the options it takes, without the
// names of the commands each option serves.
TEST(HelpTextTest, ACommandsOwnHelpTellsItAlone) {
    EXPECT_EQ(
        gritwheel::cli::CommandHelpText("diff"),
        "Usage: xpac diff [--names FILE] [--format table|tsv|json] [--all] OLD NEW\n"
        "      what changed from OLD to NEW: each entry added, removed or changed (its bytes\n"
        "      differ), with --all also the same ones; OLD may be a saved listing (list "
        "--format\n"
        "      json --digest); status 0 when the same, 1 when different, 2 on trouble\n"
        "\n"
        "Options:\n"
        "  --names FILE   the name list to use instead of Projects/FileNames.list beside "
        "the program;\n"
        "                 given again, the lists are read one after the other, earlier "
        "ones winning;\n"
        "                 - reads one from standard input\n"
        "  --format table|tsv|json\n"
        "                 print the rows as a table (the default),\n"
        "                 tab-separated or json; discover as table or tsv only\n"
        "  --all          also the entries that are the same\n"
        "  --             the end of the options: what follows is an archive or a text, "
        "even\n"
        "                 \"--help\"\n"
        "  -h, --help     this text; after a command, that command's usage and options "
        "alone\n"
        "  --version      the version\n");
    for (const gritwheel::cli::CommandDefinition& command : gritwheel::cli::Commands()) {
        const std::string help = gritwheel::cli::CommandHelpText(command.Name);
        EXPECT_EQ(help.rfind("Usage: xpac " + std::string(command.Name) + " ", 0), 0u) << help;
        const std::string options = help.substr(help.find("\nOptions:\n"));
        for (const gritwheel::cli::OptionDefinition& option : gritwheel::cli::Options()) {
            if (option.Kind != gritwheel::cli::OptionKind::ForCommands) {
                continue;
            }
            const std::string line =
                "\n  " + (option.Short.empty() ? "" : std::string(option.Short) + ", ") +
                std::string(option.Long);
            const bool taken = gritwheel::cli::TakenByCommand(option, command.Name) != nullptr;
            EXPECT_EQ(options.find(line + " ") != std::string::npos ||
                          options.find(line + "\n") != std::string::npos,
                      taken)
                << command.Name << " " << option.Long << "\n"
                << options;
        }
    }
}

} // namespace
