// The companion's command line read by its option and command tables.
#include "cli/CommandLineParser.h"
#include "cli/CommandTable.h"
#include "cli/OptionTable.h"
#include "support/ExpectError.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using gritwheel::ListFormat;
using gritwheel::cli::CommandDefinition;
using gritwheel::cli::CommandLine;
using gritwheel::cli::FindCommand;
using gritwheel::cli::OptionDefinition;
using gritwheel::cli::OptionKind;
using gritwheel::cli::ParseCommandLine;
using gritwheel::cli::UsageError;
using gritwheel::testing::ThrownText;

// A value each option takes.
const std::map<std::string, std::string> kGoodValue = {
    {"--names", "my.list"},    {"--output", "out"},
    {"--jobs", "4"},           {"--from", "game.exe"},
    {"--format", "tsv"},       {"--accept", "made"},
    {"--threads", "2"},        {"--append-to", "guesses.list"},
    {"--rounds", "3"},         {"--max-candidates", "1000"},
    {"--merge", "other.list"}, {"--like", "game.xpac"},
    {"--only", "**.dds"},      {"--exclude", "a/*"},
    {"--type", "dds"},         {"--changed-since", "old.xpac"},
};

// The options a command cannot go without, given before the one tried.
const std::map<std::string, std::vector<std::string>> kRequired = {
    {"pack", {"--like", "game.xpac"}},
};

// Tries each pair of command and option under both spellings and expects the parser to agree with
// TakenByCommand. Each line is built so that the option tried is the only thing that can be
// refused, which lets the refusal be compared as a whole text.
TEST(CommandLineTest, EachOptionIsTakenByTheCommandsItNamesAndNoOthers) {
    std::size_t tried = 0;
    for (const CommandDefinition& command : gritwheel::cli::Commands()) {
        if (command.TakesAnyText) {
            continue; // every argument is its text
        }
        for (const OptionDefinition& option : gritwheel::cli::Options()) {
            if (option.Kind != OptionKind::ForCommands) {
                continue;
            }
            // An option without one of the two spellings has an empty name there, which is passed
            // over and not counted.
            for (const std::string_view name : {option.Long, option.Short}) {
                if (name.empty()) {
                    continue;
                }
                // The line grows from the command and the option. For unpack and -o it becomes
                // unpack, -o, out, followed by as many operands as the command needs at least.
                std::vector<std::string> args = {std::string(command.Name), std::string(name)};
                if (!option.Value.empty()) {
                    // The table is keyed by the long name, also when the short one is tried. An
                    // option that takes a value but has no row there makes at() throw, so the test
                    // fails instead of passing over it.
                    args.push_back(kGoodValue.at(std::string(option.Long)));
                }
                // --accept made is refused without --append, so a command that takes it would fail
                // for the wrong reason. For the other commands --accept still stands first and is
                // the fault told.
                if (option.Long == "--accept") {
                    args.push_back("--append");
                }
                // The required options go right after the command, ahead of the one tried: pack,
                // --like, game.xpac, --names, my.list. When the option tried is the required one
                // itself, nothing is inserted, so it is given once.
                if (const auto required = kRequired.find(std::string(command.Name));
                    required != kRequired.end() && name != required->second.front()) {
                    args.insert(args.begin() + 1, required->second.begin(), required->second.end());
                }
                // Only the least number of operands is appended, each as a.xpac. With fewer, an
                // accepted option would still end in the error about the number of arguments.
                args.resize(args.size() + command.Operands.Min, "a.xpac");
                const std::string refused =
                    "\"" + std::string(command.Name) + "\" takes no option " + std::string(name);
                const std::string thrown = ThrownText<UsageError>([&] { ParseCommandLine(args); });
                if (gritwheel::cli::TakenByCommand(option, command.Name) != nullptr) {
                    EXPECT_EQ(thrown, "(nothing thrown)") << command.Name << " " << name;
                } else {
                    EXPECT_EQ(thrown, refused) << command.Name << " " << name;
                }
                ++tried;
            }
        }
    }
    // Keeps the test from passing on empty tables or on loops that skip nearly everything, since
    // then no expectation above would have run.
    EXPECT_GT(tried, 50u);
}

// getopt_long's two spellings of a value: "--jobs 4" and "--jobs=4" read the same.
TEST(CommandLineTest, EveryValueMayFollowItsOptionAfterAnEqualsSign) {
    std::size_t tried = 0;
    for (const OptionDefinition& option : gritwheel::cli::Options()) {
        if (option.Value.empty()) {
            continue;
        }
        for (const gritwheel::cli::TakenBy& taken : option.Commands) {
            const std::string value = kGoodValue.at(std::string(option.Long));
            std::vector<std::string> apart = {std::string(taken.Command), std::string(option.Long),
                                              value};
            std::vector<std::string> joined = {std::string(taken.Command),
                                               std::string(option.Long) + "=" + value};
            for (std::vector<std::string>* args : {&apart, &joined}) {
                if (option.Long == "--accept") {
                    args->push_back("--append");
                }
                if (const auto required = kRequired.find(std::string(taken.Command));
                    required != kRequired.end() && option.Long != required->second.front()) {
                    args->insert(args->begin() + 1, required->second.begin(),
                                 required->second.end());
                }
                args->resize(args->size() + FindCommand(taken.Command)->Operands.Min, "a.xpac");
            }
            CommandLine apartLine;
            CommandLine joinedLine;
            ASSERT_NO_THROW(apartLine = ParseCommandLine(apart)) << option.Long;
            ASSERT_NO_THROW(joinedLine = ParseCommandLine(joined))
                << ::testing::PrintToString(joined);
            EXPECT_TRUE(apartLine == joinedLine) << ::testing::PrintToString(joined);
            ++tried;
        }
    }
    EXPECT_GT(tried, 20u);
}

// Check is a plain function pointer, so the lambdas in the rows can capture nothing and judge the
// parsed line alone.
struct GoodLine {
    const char* Label;
    std::vector<std::string> Args;
    void (*Check)(const CommandLine& line);
};

TEST(CommandLineTest, TakesWhatTheCommandsTake) {
    const GoodLine lines[] = {
        {"each value of unpack",
         {"unpack", "--names", "n.list", "-o", "out", "--jobs", "64", "--typed-unknowns", "--quiet",
          "a.xpac", "b.xpac"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "unpack");
             EXPECT_EQ(line.NamesPath, "n.list");
             EXPECT_EQ(line.OutputFolder, "out");
             EXPECT_EQ(line.Jobs, 64u);
             EXPECT_TRUE(line.TypedUnknowns);
             EXPECT_TRUE(line.Quiet);
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"a.xpac", "b.xpac"}));
         }},
        {"the last value counts, --from keeps each",
         {"discover", "--threads", "3", "--from", "x", "--threads", "1024", "--from", "y",
          "--format", "table", "--format", "tsv", "--append", "--accept", "made", "a.xpac"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Threads, 1024u);
             EXPECT_EQ(line.FromPaths, (std::vector<std::string>{"x", "y"}));
             EXPECT_EQ(line.Format, ListFormat::Tsv);
             EXPECT_TRUE(line.Append);
             EXPECT_TRUE(line.AcceptMade);
         }},
        {"a value is taken whatever it looks like",
         {"list", "--names", "--", "--format", "json", "a.xpac"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.NamesPath, "--");
             EXPECT_EQ(line.Format, ListFormat::Json);
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"a.xpac"}));
         }},
        {"after -- every argument is an operand",
         {"unpack", "--", "-o", "--help", "--"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"-o", "--help", "--"}));
             EXPECT_FALSE(line.OutputFolder);
         }},
        {"a single dash is an operand, and so is a dashed text after --",
         {"unknown", "-", "--", "-x"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"-", "-x"}));
         }},
        {"a short option's value may follow it at once",
         {"unpack", "-oout", "a.xpac"},
         [](const CommandLine& line) { EXPECT_EQ(line.OutputFolder, "out"); }},
        {"a value after = may itself hold = and start with a dash",
         {"list", "--names=-=x", "--only=a=b", "a.xpac"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.NamesPath, "-=x");
             EXPECT_EQ(line.Selection.Only, (std::vector<std::string>{"a=b"}));
         }},
        {"-h is --help, and after a command tells that command alone",
         {"list", "-h", "a.xpac"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "help");
             EXPECT_EQ(line.HelpSubject, "list");
         }},
        {"-h alone",
         {"-h"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "help");
             EXPECT_EQ(line.HelpSubject, "");
         }},
        {"help COMMAND",
         {"help", "diff"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "help");
             EXPECT_EQ(line.HelpSubject, "diff");
         }},
        {"--help after an unknown command tells every command",
         {"frobnicate", "--help"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "help");
             EXPECT_EQ(line.HelpSubject, "");
         }},
        {"hash takes any text, and only a first -- ends the options",
         {"hash", "--", "-o", "--quiet", "--"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"-o", "--quiet", "--"}));
         }},
        {"names takes no operand",
         {"names", "--collisions"},
         [](const CommandLine& line) {
             EXPECT_TRUE(line.Collisions);
             EXPECT_TRUE(line.Operands.empty());
         }},
        {"--help before the options end, whatever else is wrong",
         {"frobnicate", "--jobs", "0", "--help"},
         [](const CommandLine& line) { EXPECT_EQ(line.Command, "help"); }},
        {"help as a command",
         {"help", "--version"},
         [](const CommandLine& line) { EXPECT_EQ(line.Command, "help"); }},
        {"--help wins over --version",
         {"--version", "--help"},
         [](const CommandLine& line) { EXPECT_EQ(line.Command, "help"); }},
        {"--version",
         {"list", "--version"},
         [](const CommandLine& line) { EXPECT_EQ(line.Command, "version"); }},
        {"hash's --help anywhere without a first --",
         {"hash", "a", "--help"},
         [](const CommandLine& line) { EXPECT_EQ(line.Command, "help"); }},
        {"hash's --help after a first -- is a text",
         {"hash", "--", "--help"},
         [](const CommandLine& line) {
             EXPECT_EQ(line.Command, "hash");
             EXPECT_EQ(line.Operands, (std::vector<std::string>{"--help"}));
         }},
    };
    for (const GoodLine& good : lines) {
        SCOPED_TRACE(good.Label);
        CommandLine line;
        ASSERT_NO_THROW(line = ParseCommandLine(good.Args));
        good.Check(line);
    }
}

struct BadLine {
    std::vector<std::string> Args;
    std::string Error;
};

TEST(CommandLineTest, RefusesWhatTheCommandsDoNotTakeWithTheFirstFaultsText) {
    const BadLine lines[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--names", "x", "list"}, "unknown command \"--names\""},
        {{"list"}, "wrong number of arguments for \"list\""},
        {{"list", "a", "b"}, "wrong number of arguments for \"list\""},
        {{"names", "a"}, "wrong number of arguments for \"names\""},
        {{"list", "--bogus", "a"}, "\"list\" takes no option --bogus (did you mean --names?)"},
        // An unknown dashed text before -- is an option, never an archive.
        {{"unpack", "-q", "a.xpac"}, "\"unpack\" takes no option -q (did you mean --quiet?)"},
        {{"list", "-x", "a"}, "\"list\" takes no option -x (did you mean --exclude?)"},
        {{"unpack", "--jbos", "2", "a"},
         "\"unpack\" takes no option --jbos (did you mean --jobs?)"},
        {{"diff", "--formta=tsv", "a", "b"},
         "\"diff\" takes no option --formta (did you mean --format?)"},
        {{"list", "a", "--", "b", "--quiet"}, "wrong number of arguments for \"list\""},
        {{"unpack", "--quiet=x", "a"}, "--quiet takes no value"},
        {{"unpack", "--quiet=", "a"}, "--quiet takes no value"},
        {{"unpack", "--output=", "a"}, "--output needs a folder"},
        {{"unpack", "--jobs=", "a"}, "--jobs takes a number from 1 to 64, not \"\""},
        {{"list", "--jobs=2", "a"}, "\"list\" takes no option --jobs"},
        {{"list", "-o", "x", "a"}, "\"list\" takes no option -o"},
        {{"unpack", "--names", "--", "--help", "a"}, "\"unpack\" takes no option --help"},
        {{"unpack", "a", "-o"}, "-o needs a value"},
        {{"unpack", "--output", "", "a"}, "--output needs a folder"},
        {{"unpack", "-o", "", "a"}, "-o needs a folder"},
        {{"unpack", "--jobs", "0", "a"}, "--jobs takes a number from 1 to 64, not \"0\""},
        {{"unpack", "--jobs", "65", "a"}, "--jobs takes a number from 1 to 64, not \"65\""},
        {{"unpack", "--jobs", "-1", "a"}, "--jobs takes a number from 1 to 64, not \"-1\""},
        {{"discover", "--threads", "1025", "a"},
         "--threads takes a number from 1 to 1024, not \"1025\""},
        {{"discover", "--threads", "2x", "a"},
         "--threads takes a number from 1 to 1024, not \"2x\""},
        {{"list", "--format", "xml", "a"}, "unknown format \"xml\" (table, tsv or json)"},
        {{"discover", "--accept", "all", "--append", "a"}, "--accept takes \"made\", not \"all\""},
        {{"discover", "--format", "json", "a"}, "\"discover\" lists as table or tsv"},
        // The operands are counted before the options are weighed together.
        {{"discover", "--format", "json"}, "wrong number of arguments for \"discover\""},
        {{"discover", "--accept", "made", "a"}, "--accept made goes with --append"},
        {{"pack", "--like", "a.xpac", "--like", "b.xpac", "tree", "new.xpac"},
         "--like is given twice (\"a.xpac\" and \"b.xpac\")"},
        // The first fault on the line is told.
        {{"unpack", "--jobs", "x", "--bogus", "a"},
         "--jobs takes a number from 1 to 64, not \"x\""},
        {{"unpack", "--bogus", "--jobs", "x", "a"},
         "\"unpack\" takes no option --bogus (did you mean --jobs?)"},
    };
    for (const BadLine& bad : lines) {
        const std::string thrown = ThrownText<UsageError>([&] { ParseCommandLine(bad.Args); });
        EXPECT_EQ(thrown, bad.Error) << ::testing::PrintToString(bad.Args);
    }
}

} // namespace
