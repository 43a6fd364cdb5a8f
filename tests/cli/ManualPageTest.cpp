// The man page: its option list from the table, and its hand-written synopsis kept to it.
#include "cli/ManualPage.h"

#include "cli/CommandTable.h"
#include "cli/OptionTable.h"
#include "support/ExpectError.h"
#include "support/FileContents.h"
#include "support/ProcessRun.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using gritwheel::cli::kManualOptionsMark;
using gritwheel::cli::ManualPage;

// Each "-" becomes "\-", as in the page, so "--names" turns into "\-\-names"; a search for the
// plain name would miss the page's tags.
std::string RoffName(std::string_view name) {
    std::string escaped;
    for (const char c : name) {
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return escaped;
}

// Whether `text` names the option: its escaped name, not as the start of a longer one.
bool Names(std::string_view text, std::string_view option) {
    const std::string name = RoffName(option);
    // Goes on after a rejected match, because the option itself may still follow a longer one.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        // A letter, a digit or another escaped dash right after the match means a longer option:
        // "--name" is not found in "\-\-names", because an "s" follows. The end of the text also
        // ends a name.
        if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) ||
                                    text.compare(end, 2, "\\-") == 0)) {
            return true;
        }
    }
    return false;
}

// Cuts out one section, from the line break before its heading to the one before the next heading.
// The leading break is kept, so that patterns starting with "\n" can match inside the result.
std::string Section(const std::string& page, const std::string& heading) {
    const std::size_t start = page.find("\n.SH " + heading + "\n");
    const std::size_t end = page.find("\n.SH ", start + 1);
    // For the last section `end` is npos, and substr stops at the end of the page. A missing
    // section gives an empty string.
    return start == std::string::npos ? "" : page.substr(start, end - start);
}

TEST(ManualPageTest, TheOptionListGoesAfterItsMarkAndTheRestStays) {
    const std::string source =
        ".SH OPTIONS\n" + std::string(kManualOptionsMark) + "\n.SH EXIT STATUS\n";
    const std::string page = ManualPage(source);
    EXPECT_TRUE(page.starts_with(".SH OPTIONS\n" + std::string(kManualOptionsMark) +
                                 "\n.TP\n\\fB\\-\\-names\\fR \\fIFILE\\fR\n"))
        << page;
    EXPECT_TRUE(page.ends_with("\n.TP\n\\fB\\-\\-version\\fR\nPrints the version.\n"
                               ".SH EXIT STATUS\n"))
        << page;
    EXPECT_NE(page.find("\n.TP\n\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIDIR\\fR\n"),
              std::string::npos);
    EXPECT_NE(page.find("\n.TP\n\\fB\\-\\-format\\fR \\fBtable\\fR|\\fBtsv\\fR|\\fBjson\\fR\n"),
              std::string::npos);
    EXPECT_EQ(gritwheel::testing::ThrownText<gritwheel::Error>(
                  [] { ManualPage(".SH OPTIONS\n.SH EXIT STATUS\n"); }),
              "The man page's source has no line \"" + std::string(kManualOptionsMark) + "\"");
}

class BuiltManualPage : public ::testing::Test {
protected:
    const std::string page_ = gritwheel::testing::ReadFile(std::string(XPAC_MAN_PAGE));
};

TEST_F(BuiltManualPage, ListsEveryOptionOnceUnderOptions) {
    const std::string options = Section(page_, "OPTIONS");
    ASSERT_FALSE(options.empty()) << page_;
    for (const gritwheel::cli::OptionDefinition& option : gritwheel::cli::Options()) {
        const std::string tag = "\n.TP\n\\fB" + RoffName(option.Long) + "\\fR";
        const std::string shortTag = "\n.TP\n\\fB" + RoffName(option.Short) + "\\fR, ";
        // A short name comes first in its tag, so an option that has one, such as -o for --output,
        // cannot be found by a tag that opens with the long name.
        const std::string& wanted = option.Short.empty() ? tag : shortTag;
        const std::size_t found = options.find(wanted);
        EXPECT_NE(found, std::string::npos) << option.Long;
        // When the first search failed, `found + 1` wraps to 0 and this search fails too, so a
        // missing option is reported just once.
        EXPECT_EQ(options.find(wanted, found + 1), std::string::npos) << option.Long;
    }
}

// The synopsis and the commands' headings are written by hand: each names exactly the options
// the table gives its command.
TEST_F(BuiltManualPage, EachCommandsSynopsisAndHeadingNameItsOptions) {
    const std::string synopsis = Section(page_, "SYNOPSIS");
    const std::string commands = Section(page_, "COMMANDS");
    for (const gritwheel::cli::CommandDefinition& command : gritwheel::cli::Commands()) {
        const std::string name(command.Name);
        const std::size_t start = synopsis.find("\n.B xpac " + name + "\n");
        ASSERT_NE(start, std::string::npos) << name;
        // Runs to the ".br" line between two commands; when none follows, substr takes the rest of
        // the section.
        const std::string usage = synopsis.substr(start, synopsis.find("\n.br\n", start) - start);
        std::size_t headingStart = commands.find("\n\\fB" + name + "\\fR");
        if (headingStart == std::string::npos) {
            headingStart = commands.find("\n.BI " + name + " ");
        }
        ASSERT_NE(headingStart, std::string::npos) << name;
        const std::string heading =
            commands.substr(headingStart, commands.find('\n', headingStart + 1) - headingStart);
        for (const gritwheel::cli::OptionDefinition& option : gritwheel::cli::Options()) {
            if (option.Kind != gritwheel::cli::OptionKind::ForCommands) {
                continue;
            }
            const bool taken = gritwheel::cli::TakenByCommand(option, command.Name) != nullptr;
            // Compared both ways: an option the command takes but the text lacks fails, and so
            // does one the text names but the command does not take.
            EXPECT_EQ(Names(usage, option.Long), taken) << name << " " << option.Long;
            EXPECT_EQ(Names(heading, option.Long), taken) << name << " " << option.Long;
        }
    }
}

TEST_F(BuiltManualPage, FormatsWithoutAWarning) {
    if (std::string(GRITWHEEL_GROFF).empty()) {
        GTEST_SKIP() << "groff is not installed";
    }
    const gritwheel::testing::TempFolder folder;
    // -ww turns on all warnings and -z drops the formatted page. The program starts in the
    // temporary folder, so the page's path has to be absolute.
    const gritwheel::testing::ProcessResult result = gritwheel::testing::RunProcess(
        GRITWHEEL_GROFF, {"-man", "-ww", "-z", XPAC_MAN_PAGE}, folder.Path().string());
    EXPECT_EQ(result.Status, 0) << result.Err;
    // groff can warn and still exit with 0, so the status alone would not be enough.
    EXPECT_EQ(result.Err, "");
}

} // namespace
