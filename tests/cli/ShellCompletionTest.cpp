// The shells' completions made from the tables: bash run on the made script offers the commands,
// each command's own options, the words an option takes and folders where it takes one.
#include "cli/CommandTable.h"
#include "cli/OptionTable.h"
#include "support/FileContents.h"
#include "support/ProcessRun.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gritwheel::cli::CommandDefinition;
using gritwheel::cli::OptionDefinition;
using gritwheel::cli::OptionKind;

const std::string kScripts = XPAC_COMPLETIONS;

class BashCompletion : public ::testing::Test {
protected:
    // What the completion offers for the words of a line, the last one being completed.
    std::set<std::string> Offered(const std::vector<std::string>& words) {
        std::string array;
        for (const std::string& word : words) {
            array += " '" + word + "'";
        }
        const std::string script = "source '" + kScripts + "/xpac'\n" + "COMP_WORDS=(xpac" + array +
                                   ")\nCOMP_CWORD=" + std::to_string(words.size()) +
                                   "\n_xpac\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        const gritwheel::testing::ProcessResult result =
            gritwheel::testing::RunProcess(GRITWHEEL_BASH, {"-c", script}, folder_.Path().string());
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, "");
        std::set<std::string> offered;
        std::istringstream lines(result.Out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) {
                offered.insert(line);
            }
        }
        return offered;
    }

    const gritwheel::testing::TempFolder folder_;
};

TEST_F(BashCompletion, OffersTheCommandsFirst) {
    std::set<std::string> commands = {"help", "--help", "-h", "--version"};
    for (const CommandDefinition& command : gritwheel::cli::Commands()) {
        commands.insert(std::string(command.Name));
    }
    EXPECT_EQ(Offered({""}), commands);
    EXPECT_EQ(Offered({"un"}), (std::set<std::string>{"unpack", "unknown"}));
    EXPECT_EQ(Offered({"help", "di"}), (std::set<std::string>{"diff", "discover"}));
}

TEST_F(BashCompletion, OffersEachCommandsOwnOptionsAndNoOthers) {
    for (const CommandDefinition& command : gritwheel::cli::Commands()) {
        std::set<std::string> expected;
        for (const OptionDefinition& option : gritwheel::cli::Options()) {
            const bool taken = option.Kind == OptionKind::ActsAsCommand ||
                               (!command.TakesAnyText &&
                                gritwheel::cli::TakenByCommand(option, command.Name) != nullptr);
            if (taken) {
                for (const std::string_view name : {option.Long, option.Short}) {
                    if (!name.empty()) {
                        expected.insert(std::string(name));
                    }
                }
            }
        }
        EXPECT_EQ(Offered({std::string(command.Name), "-"}), expected) << command.Name;
    }
    EXPECT_EQ(Offered({"unpack", "--ty"}), (std::set<std::string>{"--typed-unknowns", "--type"}));
}

TEST_F(BashCompletion, OffersAnOptionsWordsAndPaths) {
    EXPECT_EQ(Offered({"list", "--format", ""}), (std::set<std::string>{"table", "tsv", "json"}));
    // discover lists as table or tsv only.
    EXPECT_EQ(Offered({"discover", "--format", ""}), (std::set<std::string>{"table", "tsv"}));
    EXPECT_EQ(Offered({"discover", "--accept", ""}), (std::set<std::string>{"made"}));
    std::filesystem::create_directory(folder_.Path() / "out");
    gritwheel::testing::WriteFile(folder_.Path() / "old.xpac", "x");
    EXPECT_EQ(Offered({"unpack", "-o", ""}), (std::set<std::string>{"out"}));
    EXPECT_EQ(Offered({"unpack", "--jobs", ""}), (std::set<std::string>{}));
    EXPECT_EQ(Offered({"unpack", "--names", "names.list", "o"}),
              (std::set<std::string>{"old.xpac", "out"}));
    // No file is an argument of hash or of names.
    EXPECT_EQ(Offered({"hash", "o"}), (std::set<std::string>{}));
    EXPECT_EQ(Offered({"names", "o"}), (std::set<std::string>{}));
}

// zsh and fish are not on every build machine: their scripts are checked for each command's
// options as written in them.
TEST(ShellCompletionScripts, ZshAndFishNameEachCommandsOptions) {
    const std::string zsh = gritwheel::testing::ReadFile(kScripts + "/_xpac");
    const std::string fish = gritwheel::testing::ReadFile(kScripts + "/xpac.fish");
    EXPECT_EQ(zsh.rfind("#compdef xpac\n", 0), 0u);
    for (const CommandDefinition& command : gritwheel::cli::Commands()) {
        const std::size_t arm = zsh.find("\n    " + std::string(command.Name) + ")\n");
        ASSERT_NE(arm, std::string::npos) << command.Name;
        const std::string zshArm = zsh.substr(arm, zsh.find(";;", arm) - arm);
        const std::string fishWhen =
            "complete -c xpac -n '__fish_seen_subcommand_from " + std::string(command.Name) + "'";
        for (const OptionDefinition& option : gritwheel::cli::Options()) {
            if (option.Kind != OptionKind::ForCommands) {
                continue;
            }
            const bool taken = !command.TakesAnyText &&
                               gritwheel::cli::TakenByCommand(option, command.Name) != nullptr;
            EXPECT_EQ(zshArm.find("'*" + std::string(option.Long) + "[") != std::string::npos,
                      taken)
                << command.Name << " " << option.Long;
            EXPECT_EQ(fish.find(fishWhen + " -l " + std::string(option.Long.substr(2)) + " ") !=
                          std::string::npos,
                      taken)
                << command.Name << " " << option.Long;
        }
    }
}

} // namespace
