#include "app/StandardErrorBox.h"

#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <stdexcept>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace gritwheel::test {
namespace {

struct GuardCase {
    const char* Name;
    std::function<void()> Throw;
    const char* Shown;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const GuardCase& guardCase, std::ostream* out) {
    *out << guardCase.Name;
}

class GuiGuardHandler : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuiGuardHandler, EndsTheHandlerAndShowsTheErrorBox) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::vector<ShownBox> boxes;
    bool carriedOn = false;
    wxTEST_DIALOG(GuardHandler(nullptr,
                               [&] {
                                   GetParam().Throw();
                                   // Reached only if the throw did not end the handler at that
                                   // point.
                                   carriedOn = true;
                               }),
                  ExpectBox(boxes));
    EXPECT_FALSE(carriedOn);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, GetParam().Shown);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
}

TEST_P(GuiGuardHandler, AnErrorThatLeftAnUnguardedHandlerEndsInTheSameBox) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::vector<ShownBox> boxes;
    try {
        GetParam().Throw();
    } catch (...) {
        // The call passes no exception, so it has to stand inside the catch block, where the
        // current one can still be rethrown and examined.
        wxTEST_DIALOG(ShowErrorThatLeftAHandler(nullptr), ExpectBox(boxes));
    }
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, GetParam().Shown);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
}

TEST(GuiGuardHandler, AnExceptionThatIsNoStdExceptionGoesOnToTheCaller) {
    bool passedOn = false;
    try {
        throw 7;
    } catch (...) {
        try {
            // The int must come out again as an int: the inner catch takes no other type, so
            // anything else would escape the test and fail it.
            ShowErrorThatLeftAHandler(nullptr);
        } catch (int) {
            passedOn = true;
        }
    }
    EXPECT_TRUE(passedOn);
}

// The rows also fix the closing full stop: "vector too long" gains one, while "no routine
// (lib.so)" stays as it is. bad_array_new_length derives from bad_alloc, hence the same text.
INSTANTIATE_TEST_SUITE_P(
    Errors, GuiGuardHandler,
    ::testing::Values(
        GuardCase{"FileError", [] { throw CannotOpenFile("/x/y.list", "gone"); },
                  "Cannot open file \"/x/y.list\". gone."},
        GuardCase{"StreamError", [] { throw StreamReadError(); }, "Stream read error."},
        GuardCase{"HashLibraryError", [] { throw HashLibraryError("no routine (lib.so)"); },
                  "no routine (lib.so)"},
        GuardCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."},
        GuardCase{"ArrayTooLarge", [] { throw std::bad_array_new_length(); }, "Out of memory."},
        GuardCase{"OtherException", [] { throw std::length_error("vector too long"); },
                  "vector too long."}),
    [](const ::testing::TestParamInfo<GuardCase>& row) { return row.param.Name; });

// The text without its line breaks and spaces: what breaking a text into lines must keep.
std::string Letters(const std::string& text) {
    std::string letters;
    for (const char c : text) {
        if (c != ' ' && c != '\n') {
            letters += c;
        }
    }
    return letters;
}

TEST(GuiStandardErrorBox, ALongTextIsBrokenIntoLinesThatFitTheScreen) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    // A name longer than any file system takes: the box names the whole path and the reason.
    const std::string name = std::string(296, 'n') + ".xpac";
    const std::filesystem::path archive = folder.Root() / name;
    OpenArchive(*window, archive.string(), boxes);
    ASSERT_EQ(boxes.size(), 1U);
    const std::string& message = boxes[0].Message;
    EXPECT_EQ(Letters(message).rfind(Letters("Cannot open file \"" + archive.string() + "\"."), 0),
              0U)
        << message;
    EXPECT_GT(std::count(message.begin(), message.end(), '\n'), 0) << message;

    const int shownOn = wxDisplay::GetFromWindow(window);
    const wxRect screen =
        wxDisplay(shownOn == wxNOT_FOUND ? 0U : static_cast<unsigned>(shownOn)).GetClientArea();
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);) {
        // The icon, the margins and the frame need room beside the text.
        EXPECT_LE(dc.GetTextExtent(wxString::FromUTF8(line)).x + 200, screen.width) << line;
    }
    CloseWindow(window);
}

#ifdef __WXGTK__
TEST(GuiStandardErrorBox, OnlyAWordTooWideForTheBoxIsBrokenAndNoWiderThanTheBoxWraps) {
    // GTK's box wraps its text at spaces, at 60 average characters of its font, GTK's average
    // being taken over a sample text and no narrower than a digit. A line broken wider than that
    // is broken again there, and a short piece of it then stands alone before the next line.
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxString sample = "The quick brown fox jumps over the lazy dog.";
    int average = dc.GetTextExtent(sample).x / static_cast<int>(sample.length());
    for (const char* digit : {"0", "4", "8"}) {
        average = std::max(average, dc.GetTextExtent(digit).x);
    }
    const int wraps = 60 * average;
    wxTheApp->SetAppDisplayName(kAppTitle);
    const std::string refusal = "\"/home/player/games/gritwheel/data/cars.xpac\" is the original "
                                "archive itself; the packed archive needs a name of its own, "
                                "for the original is read while the new one is written";
    const std::string longPath = "Cannot open file \"/games/" + std::string(150, 'n') +
                                 ".xpac\". File name too long, as the file system says";
    struct Case {
        std::string Text;
        bool Broken; // whether any line break is put in
    };
    for (const Case& row : {Case{refusal, false}, Case{longPath, true}}) {
        std::vector<ShownBox> boxes;
        wxTEST_DIALOG(GuardHandler(nullptr, [&] { throw std::runtime_error(row.Text); }),
                      ExpectBox(boxes));
        ASSERT_EQ(boxes.size(), 1U);
        const std::string& message = boxes[0].Message;
        EXPECT_EQ(message.find('\n') != std::string::npos, row.Broken) << message;
        EXPECT_EQ(Letters(message), Letters(row.Text + ".")) << message;
        std::vector<std::string> lines;
        std::istringstream split(message);
        for (std::string line; std::getline(split, line);) {
            lines.push_back(line);
        }
        // Each line that ends in a break put in stays as it is in the box; the last the box
        // wraps as it wraps any text.
        for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
            EXPECT_LE(dc.GetTextExtent(wxString::FromUTF8(lines[line])).x, wraps) << lines[line];
        }
    }
}
#endif

TEST(GuiStandardErrorBox, TextThatFitsStaysOneLine) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::vector<ShownBox> boxes;
    // Written without the final stop, which the box adds. The exact comparison below also rules
    // out a line break.
    const std::string text = "Cannot open file \"/games/gritwheel/menu.xpac\". No such file";
    wxTEST_DIALOG(
        GuardHandler(nullptr,
                     [&] { throw CannotOpenFile("/games/gritwheel/menu.xpac", "No such file"); }),
        ExpectBox(boxes));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, text + ".");
}

TEST(GuiGuardHandler, LetsAHandlerThatSucceedsRunToItsEnd) {
    bool ran = false;
    GuardHandler(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace gritwheel::test
