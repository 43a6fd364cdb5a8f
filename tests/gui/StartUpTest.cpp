/*
 * Tests how the program starts, in this process through StartWindow, StartProgram and
 * StartProgramAt, and outside Windows also as a child process whose printed lines are compared. A
 * typical in-process test prepares a program folder, starts the window and then compares boxes,
 * title, status panels and report rows. Order matters: the list is read during the start, so it is
 * written before, and archives given at start-up open only once pending events are processed.
 * Tests close their windows at the end, because others expect that no top-level window is left.
 */
#include "app/StartUp.h"

#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "app/TpBar.h"
#include "app/TpReport.h"
#include "app/uAbout.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "xpac/Version.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#include "support/ProcessRun.h"
#endif

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/toplevel.h>

namespace gritwheel::test {
namespace {

TEST(GuiStartUp, ShowsTitleVersionAndRecordCount) {
    ProgramFolderFixture folder;
    // Every line is a record, the last one too.
    folder.WriteList("data/menu.xml\ndata/cars/car01.dds\nlast/line.txt\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(window->GetTitle(), kAppTitle);
    EXPECT_EQ(wxTheApp->GetAppDisplayName(), kAppTitle);
    EXPECT_EQ(PanelText(*window, 0), "Base Records: 3");
    EXPECT_EQ(PanelText(*window, 1), "");
    EXPECT_EQ(PanelText(*window, 2), kVersionText);
    EXPECT_TRUE(window->IsShown());
    // The box exists from the start but hidden. As a child of the window it is destroyed together
    // with it.
    ASSERT_NE(window->pAbout, nullptr);
    EXPECT_FALSE(window->pAbout->IsShown());
    EXPECT_EQ(window->pAbout->GetParent(), window);
    CloseWindow(window);
}

TEST(GuiStartUp, MissingListShowsOneErrorBoxThenTheWindow) {
    ProgramFolderFixture folder; // no list written
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    // The message names the list by its full path, so the expected text is built from the same
    // folder that was passed to the start.
    const std::string listPath = ListFilePathIn(folder.FolderText());
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    // rfind with position 0 succeeds only at the very start of the text. The rest is the system's
    // own reason, which differs between platforms and is not compared.
    EXPECT_EQ(boxes[0].Message.rfind("Cannot open file \"" + listPath + "\". ", 0), 0U)
        << boxes[0].Message;
    EXPECT_EQ(boxes[0].Message.back(), '.');
    // The reason may or may not bring its own full stop; the message has to end in exactly one.
    EXPECT_NE(boxes[0].Message.substr(boxes[0].Message.size() - 2), "..");
    // The box comes up while the main window is still hidden; the window follows once the box is
    // answered.
    EXPECT_FALSE(boxes[0].MainWindowShown);
    EXPECT_TRUE(window->IsShown());
    // Without a list the count panel stays blank rather than showing a count of 0.
    EXPECT_EQ(PanelText(*window, 0), "");
    EXPECT_EQ(PanelText(*window, 1), "");
    EXPECT_EQ(PanelText(*window, 2), kVersionText);
    CloseWindow(window);
}

TEST(GuiStartUp, ListTooLargeForMemoryShowsOutOfMemoryThenTheWindow) {
    // The box expected below needs a failed allocation to arrive as an exception, so the test is
    // skipped where it does not.
    SKIP_UNLESS_FAILED_ALLOCATION_THROWS();
    ProgramFolderFixture folder;
    folder.WriteHugeList();
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "Out of memory.");
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_FALSE(boxes[0].MainWindowShown);
    EXPECT_TRUE(window->IsShown());
    // The failure must also end the busy state, or the window would come up as if a build were
    // still running.
    EXPECT_FALSE(window->Working());
    EXPECT_EQ(PanelText(*window, 0), "");
    EXPECT_EQ(PanelText(*window, 2), kVersionText);
    CloseWindow(window);
}

TEST(GuiStartUp, ReloadBaseWithAListTooLargeForMemoryLeavesAnEmptyBase) {
    SKIP_UNLESS_FAILED_ALLOCATION_THROWS();
    ProgramFolderFixture folder;
    folder.WriteList("data/menu.xml\nlast\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(boxes.empty());

    // The window already holds two records when the file on disk is replaced, so it is the reload
    // that fails here and not the start.
    folder.WriteHugeList();
    wxCommandEvent reload(wxEVT_MENU, window->ReloadBase1->GetId());
    wxTEST_DIALOG(window->ReloadBase1Click(reload), ExpectBox(boxes));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "Out of memory.");
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(window->Working());
    // Only a finished build writes the count.
    EXPECT_EQ(PanelText(*window, 0), "Base Records: 2");

    // The base is empty now: a listed path comes out unknown.
    const auto archive = folder.WriteArchive("menu.xpac", {"data/menu.xml"});
    OpenArchive(*window, archive.string(), boxes);
    // The panel still reads 2, so it takes an unpacked archive to show that the old records are
    // gone. The entry is "data/menu.xml", which the first list named, yet its row must show the
    // name made from its hash.
    ASSERT_EQ(window->pReport->RowCount(), 1U);
    EXPECT_EQ(window->pReport->CellText(0, 0).utf8_string(),
              UnknownEntryName(TestHashLibrary().Hash(HashedText("data/menu.xml"))));
    CloseWindow(window);
}

TEST(GuiStartUp, UnboundHashLibraryNamesItAndMakesNoWindow) {
    ProgramFolderFixture folder;
    folder.WriteList("a\nb\n");
    const std::string libraryPath = folder.Root().string() + "/NoSuchGritwheelLib.so";
    std::vector<ShownBox> boxes;
    // A non-null dummy, so that the check for null below proves the call returned null and did not
    // merely leave the variable alone. It is not dereferenced.
    TpMain* window = reinterpret_cast<TpMain*>(1);
    wxTEST_DIALOG(window = StartProgram(folder.FolderText(), libraryPath), ExpectBox(boxes));
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_NE(boxes[0].Message.find(libraryPath), std::string::npos) << boxes[0].Message;
    // The loader's reason follows the path.
    EXPECT_GT(boxes[0].Message.size(), boxes[0].Message.find(libraryPath) + libraryPath.size());
    // A window that was made and then abandoned would still be in this list.
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST(GuiStartUp, UnfoundProgramFolderSaysWhyAndMakesNoWindow) {
    std::vector<ShownBox> boxes;
    TpMain* window = reinterpret_cast<TpMain*>(1);
    // The finder is passed as a callable, so its exception is thrown inside StartProgramAt, which
    // turns it into a box and returns null.
    wxTEST_DIALOG(window = StartProgramAt([&]() -> ProgramPlace {
                      // As the folder finder fails where there is no /proc.
                      throw FileError(
                          "Cannot find the program's own folder. " +
                          SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)));
                  }),
                  ExpectBox(boxes));
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    // The thrown text has no full stop after the reason; the box adds the one expected here.
    EXPECT_EQ(boxes[0].Message,
              "Cannot find the program's own folder. " +
                  SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)) + ".");
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

// What a run leaves on the window.
struct WindowState {
    std::string Caption;
    std::vector<std::string> Panels;
    std::vector<std::vector<std::string>> Rows;
    // Compares caption, panels and rows member by member, so a single EXPECT_EQ covers the whole
    // visible state.
    bool operator==(const WindowState&) const = default;
};

// Reads the three status panels and the four report columns, which are the counts that the test of
// the form's controls checks. An empty report gives an empty Rows.
WindowState StateOf(const TpMain& window) {
    WindowState state{window.GetTitle().utf8_string(), {}, {}};
    for (int panel = 0; panel < 3; ++panel) {
        state.Panels.push_back(PanelText(window, panel).utf8_string());
    }
    for (std::size_t row = 0; row < window.pReport->RowCount(); ++row) {
        std::vector<std::string> cells;
        for (long column = 0; column < 4; ++column) {
            cells.push_back(window.pReport->CellText(static_cast<long>(row), column).utf8_string());
        }
        state.Rows.push_back(cells);
    }
    return state;
}

struct OpenWithCase {
    const char* Label;
    std::string Archive;    // below the program's folder; empty: no argument
    bool GivenRelative;     // given relative to the current folder rather than in full
    std::string Caption;    // shown after the run
    std::string BoxCaption; // empty when no box is shown
    // Only the beginning is given, because the path and the system's reason that may follow are
    // not known when the table is written.
    std::string BoxMessageStart;
};

// Lets GoogleTest print a failing row by its label instead of as raw bytes.
void PrintTo(const OpenWithCase& c, std::ostream* out) {
    *out << c.Label;
}

class GuiOpenWith : public ::testing::TestWithParam<OpenWithCase> {};

// Runs a row in two windows, first with the archive as start-up argument, then through File >
// Open, and requires the same state and the same box from both. The row without an argument stops
// after the first window, as it has nothing to open in the second.
TEST_P(GuiOpenWith, UnpacksTheArchiveGivenAtStartUpAsFileOpenWould) {
    const OpenWithCase& c = GetParam();
    ProgramFolderFixture folder;
    folder.WriteList("data/menu.xml\n");
    std::filesystem::create_directory(folder.Root() / "sub");
    folder.WriteArchive("menu.xpac", {"data/menu.xml", "other/unknown.bin"});
    folder.WriteArchive("sub/menu.xpac", {"data/menu.xml", "other/unknown.bin"});
    // The explicit length of 8 keeps the zero bytes; built from the literal alone, the string
    // would end after its first byte. With the 16 zeros the file has 24 bytes.
    folder.WriteBytes("bad.xpac", std::string("\x01\0\0\0\x01\0\0\0", 8) + std::string(16, '\0'));
    // A relative argument is taken from the folder the program starts in.
    std::filesystem::current_path(folder.Root());
    // In the system's own form, as the open dialog gives it: "\" between folders on Windows.
    const std::filesystem::path archive = (folder.Root() / c.Archive).make_preferred();
    // For the row without an archive the path above is only the folder and goes unused; the
    // program gets an empty argument. The relative row passes "sub/menu.xpac" as it stands, which
    // resolves because the current folder was set to the root.
    const std::string argument =
        c.Archive.empty() ? "" : (c.GivenRelative ? c.Archive : archive.string());

    TpMain* given = StartProgram(folder.FolderText(), GRITWHEEL_HASH_LIBRARY, argument);
    ASSERT_NE(given, nullptr);
    // Nothing is opened before the window is shown and the event loop runs.
    EXPECT_EQ(given->pReport->RowCount(), 0U);
    EXPECT_EQ(given->GetTitle(), kAppTitle);
    std::vector<ShownBox> boxes;
    // wxTEST_DIALOG reports a failure when the expected dialog does not come up, so the row
    // without a box has to run the events outside it.
    if (c.BoxCaption.empty()) {
        wxTheApp->ProcessPendingEvents();
    } else {
        wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), ExpectBox(boxes));
    }
    const WindowState state = StateOf(*given);
    EXPECT_EQ(state.Caption, c.Caption);
    if (c.BoxCaption.empty()) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(state.Rows.empty());
        // With nothing opened, the current folder must not have moved.
        EXPECT_EQ(std::filesystem::current_path(), folder.Root());
        CloseWindow(given);
        return;
    }
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, c.BoxCaption);
    EXPECT_EQ(boxes[0].Message.rfind(c.BoxMessageStart, 0), 0U) << boxes[0].Message;
    EXPECT_TRUE(boxes[0].MainWindowShown);
    // Among the rows only the missing archive has the program's title as box caption. Its message
    // contains the full path, which is known only at run time, so it is checked here and not in
    // the table.
    if (c.BoxCaption == kAppTitle) {
        EXPECT_EQ(boxes[0].Message.rfind("Cannot open file \"" + archive.string() + "\". ", 0), 0U)
            << boxes[0].Message;
    }
    EXPECT_FALSE(given->Working());
    // As a chosen file does, the archive's folder becomes the current one.
    EXPECT_EQ(std::filesystem::current_path(), archive.parent_path());
    // An archive is unpacked into a folder beside it that has its name without the extension:
    // sub/menu.xpac goes to sub/menu.
    const std::filesystem::path outRoot = archive.parent_path() / "menu";
    const bool unpacked = c.BoxCaption == "Information";
    EXPECT_EQ(std::filesystem::exists(outRoot), unpacked);
    if (unpacked) {
        // The content expected is the entry's path with "!" added, which tells it apart from the
        // name itself.
        EXPECT_EQ(ReadFile(outRoot / "data/menu.xml"), "data/menu.xml!");
    }
    CloseWindow(given);

    // The same archive chosen with File > Open leaves the very same window and box.
    std::filesystem::remove_all(outRoot);
    std::vector<ShownBox> openBoxes;
    TpMain* opened = StartWindow(folder, openBoxes);
    ASSERT_NE(opened, nullptr);
    OpenArchive(*opened, archive.string(), openBoxes);
    // The first window is closed already, so its state was kept as plain strings for this
    // comparison.
    EXPECT_EQ(StateOf(*opened), state);
    ASSERT_EQ(openBoxes.size(), 1U);
    EXPECT_EQ(openBoxes[0].Message, boxes[0].Message);
    EXPECT_EQ(openBoxes[0].Caption, boxes[0].Caption);
    EXPECT_EQ(openBoxes[0].Style, boxes[0].Style);
    // The folder was removed after the first run, so if it exists now the second run has made it.
    EXPECT_EQ(std::filesystem::exists(outRoot), unpacked);
    CloseWindow(opened);
}

// Both entries count, including other/unknown.bin, which the list does not name.
const std::string kMenuCaption = std::string(kAppTitle) + " - [menu.xpac] [2/2]";

// The two failures leave different titles: a missing archive still puts its name there, without a
// count, while an invalid one leaves the plain title.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiOpenWith,
    ::testing::Values(OpenWithCase{"NoArgument", "", false, kAppTitle, "", ""},
                      OpenWithCase{"FullPath", "menu.xpac", false, kMenuCaption, "Information",
                                   "XPAC Archive Successfully Unpacked."},
                      OpenWithCase{"RelativePath", "sub/menu.xpac", true, kMenuCaption,
                                   "Information", "XPAC Archive Successfully Unpacked."},
                      OpenWithCase{"MissingArchive", "none.xpac", false,
                                   std::string(kAppTitle) + " - [none.xpac]", kAppTitle,
                                   "Cannot open file \""},
                      OpenWithCase{"InvalidArchive", "bad.xpac", false, kAppTitle, "Error",
                                   "Invalid XPAC archive!"}),
    [](const ::testing::TestParamInfo<OpenWithCase>& row) { return row.param.Label; });

// The real start-up in a process of its own, through the POSIX process runner.
#ifndef _WIN32
// What the start-up driver printed, run in `folder` with `args`.
std::string RunDriver(const std::string& driver, const std::filesystem::path& folder,
                      const std::vector<std::string>& args = {},
                      const testing::ChildSetup& setup = {}) {
    const testing::ProcessResult result = testing::RunProcess(driver, args, folder.string(), setup);
    // An EXPECT, since the ASSERT forms need a function that returns void. Status 0 says only that
    // the driver ran to its end: it also returns 0 after printing "window none", so callers must
    // compare the text.
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    return result.Out;
}

// The start-up driver with the hash library beside it in `root`, as an installation has them.
std::filesystem::path InstallDriverIn(const std::filesystem::path& root) {
    // The library keeps its file name, as the start-up looks for it beside the program. copy_file
    // throws when the target exists, so a folder can take the driver only once.
    const std::filesystem::path driver = root / "startup_driver";
    const std::filesystem::path library = GRITWHEEL_HASH_LIBRARY;
    std::filesystem::copy_file(GRITWHEEL_STARTUP_DRIVER, driver);
    std::filesystem::copy_file(library, root / library.filename());
    return driver;
}

TEST(GuiStartUp, WithoutProcTheRealStartUpSaysWhyAndMakesNoWindow) {
    // A mount namespace of its own, whose /proc is empty: the running program cannot read where
    // it is. Making one needs a right that not every machine grants.
    if (!testing::ChildCanMount()) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << "the sanitizers' runtime reads /proc itself";
    }
    const testing::TempFolder folder;
    // The setup has to enter the private namespace before it mounts; the other way round, the
    // empty file system would cover /proc for other processes too. The folder needs neither list
    // nor library, because the start fails before either is read.
    const std::string text = RunDriver(GRITWHEEL_STARTUP_DRIVER, folder.Path(), {}, [] {
        testing::EnterPrivateMountNamespace();
        testing::MountSmallFileSystem("/proc", 4096);
        return true;
    });
    EXPECT_EQ(text, "box Cannot find the program's own folder. " +
                        SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)) +
                        ".\nwindow none\n");
}

TEST(GuiStartUp, TheRealStartUpBesideAListTooLargeForMemoryShowsTheWindowAfterTheBox) {
    SKIP_UNLESS_FAILED_ALLOCATION_THROWS();
    ProgramFolderFixture folder;
    folder.WriteHugeList();
    const std::filesystem::path driver = InstallDriverIn(folder.Root());
    // The driver prints the box from within the start and the window line after it, so the order
    // of the lines proves the order of events. Without arguments it prints nothing more.
    EXPECT_EQ(RunDriver(driver.string(), folder.Root()), "box Out of memory.\nwindow shown\n");
}

TEST(GuiStartUp, TheRealStartUpOpensTheArchiveItIsGivenWhateverItsBytes) {
    ProgramFolderFixture folder;
    folder.WriteList("data/menu.xml\n");
    const std::filesystem::path driver = InstallDriverIn(folder.Root());
    // Latin-1, not UTF-8: the toolkit would drop such an argument.
    const std::string name = "caf\xE9.xpac";
    folder.WriteArchive(name, {"data/menu.xml", "other/unknown.bin"});
    // The single byte E9 in the argument appears in the caption as C3 A9, the same letter in
    // UTF-8, because the driver prints its texts in that encoding.
    EXPECT_EQ(RunDriver(driver.string(), folder.Root(), {(folder.Root() / name).string()}),
              "window shown\n"
              "run box Information: XPAC Archive Successfully Unpacked.\n"
              "caption " +
                  std::string(kAppTitle) +
                  " - [caf\xC3\xA9.xpac] [2/2]\n"
                  "rows 2\n");
    // On disk the folder's name keeps the original byte E9, not the two bytes of the caption.
    EXPECT_EQ(ReadFile(folder.Root() / "caf\xE9" / "data/menu.xml"), "data/menu.xml!");
    // A new process in the same folder: the title names the archive that failed, and no rows are
    // shown.
    EXPECT_EQ(RunDriver(driver.string(), folder.Root(), {(folder.Root() / "none.xpac").string()}),
              "window shown\nrun box " + std::string(kAppTitle) + ": Cannot open file \"" +
                  (folder.Root() / "none.xpac").string() + "\". " +
                  SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)) +
                  ".\ncaption " + kAppTitle + " - [none.xpac]\nrows 0\n");
}

TEST(GuiStartUp, TheRealStartUpOpensEveryArchiveItIsGivenInTurn) {
    ProgramFolderFixture folder;
    folder.WriteList("data/menu.xml\n");
    const std::filesystem::path driver = InstallDriverIn(folder.Root());
    folder.WriteArchive("one.xpac", {"data/menu.xml"});
    folder.WriteArchive("two.xpac", {"data/menu.xml", "x/a", "x/b"});
    const std::string done = "run box Information: XPAC Archive Successfully Unpacked.\n";
    const std::string title = kAppTitle;
    struct Row {
        const char* Label;
        std::vector<std::string> Arguments;
        std::string Printed;
    };
    // An argument that reads like one of the toolkit's options is an archive as well.
    const std::string option = (folder.Root() / "--display=:9").string();
    // Each archive replaces the rows of the one before: one.xpac has one entry and two.xpac three,
    // and the window ends with 3 rows, not 4. In the second case the failed open also clears the
    // row of one.xpac, so 0 are left. The message names the relative argument by its full path.
    const Row rows[] = {
        {"two archives",
         {"one.xpac", "two.xpac"},
         "window shown\n" + done + done + "caption " + title + " - [two.xpac] [3/3]\nrows 3\n"},
        {"an option after an archive",
         {"one.xpac", "--display=:9"},
         "window shown\n" + done + "run box " + title + ": Cannot open file \"" + option + "\". " +
             SystemReason(gritwheel::ErrnoError(ENOENT)) + ".\ncaption " + title +
             " - [--display=:9]\nrows 0\n"},
    };
    // Both cases use one folder, so the second unpacks one.xpac over the files that the first has
    // left there, and must report success again.
    for (const Row& row : rows) {
        EXPECT_EQ(RunDriver(driver.string(), folder.Root(), row.Arguments), row.Printed)
            << row.Label;
    }
    // The window shows only the last archive; the files prove that the earlier one was unpacked as
    // well.
    EXPECT_EQ(ReadFile(folder.Root() / "one" / "data/menu.xml"), "data/menu.xml!");
    EXPECT_EQ(ReadFile(folder.Root() / "two" / "data/menu.xml"), "data/menu.xml!");
}

#endif // _WIN32

TEST(GuiStartUp, ArgumentsAreAllArchivesAndNoneReachesTheToolkit) {
    struct Row {
        std::vector<std::string> Arguments;
    };
    const Row rows[] = {{{}}, {{"a.xpac"}}, {{"a.xpac", "--display=:9", "b.xpac"}}};
    for (const Row& row : rows) {
        // Owns the characters that argv points to. It is filled completely before any pointer is
        // taken, since a growing vector may move its strings and leave the pointers dangling.
        std::vector<std::string> storage = {"program"};
        storage.insert(storage.end(), row.Arguments.begin(), row.Arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : storage) {
            argv.push_back(argument.data());
        }
        // As for main, the array ends in a null pointer that argc does not count: three arguments
        // give argc 4 and five pointers.
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        // The call changes argc and argv in place. What is left is the program's name and the
        // closing null, so the toolkit finds no option to parse.
        EXPECT_EQ(TakeArchiveArguments(argc, argv.data()), row.Arguments);
        EXPECT_EQ(argc, 1);
        EXPECT_STREQ(argv[0], "program");
        EXPECT_EQ(argv[1], nullptr);
    }
}

TEST(GuiStartUp, ProgramFolderFoundStartsThere) {
    ProgramFolderFixture folder;
    folder.WriteList("a\nb\n");
    std::vector<ShownBox> boxes;
    // The counterpart of the throwing finder above: the callable returns the folder and the
    // library's path, and the start goes on from these.
    TpMain* window = StartProgramAt([&] {
        return ProgramPlace{folder.FolderText(), GRITWHEEL_HASH_LIBRARY};
    });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(PanelText(*window, 0), "Base Records: 2");
    CloseWindow(window);
}

TEST(GuiStartUp, WindowHasTheFormsControlsAndSettings) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);

    // The window can be minimized but not maximized or resized, so the status bar must not offer a
    // size grip either.
    const long style = window->GetWindowStyle();
    EXPECT_TRUE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(window->pBar->GetWindowStyle() & wxSTB_SIZEGRIP);
    // Sizes are given in device-independent pixels; FromDIP scales them, so the test also holds on
    // displays with a higher scale factor.
    EXPECT_EQ(window->GetClientSize(), window->FromDIP(wxSize(673, 443)));
    EXPECT_GE(window->GetPosition().x, 0);
    EXPECT_GE(window->GetPosition().y, 0);

    ASSERT_EQ(window->pBar->GetFieldsCount(), 3);
    EXPECT_EQ(window->pBar->GetStatusWidth(0), window->FromDIP(150));
    EXPECT_EQ(window->pBar->GetStatusWidth(1), window->FromDIP(400));
    // In wx a negative width means a share of the remaining space. Of the 673 units across, the
    // last panel gets about 673 - 150 - 400 = 123, and the version text has to fit in there, as
    // checked further down.
    EXPECT_EQ(window->pBar->GetStatusWidth(2), -1);
    for (int panel = 0; panel < 3; ++panel) {
        EXPECT_EQ(window->pBar->GetStatusStyle(panel), wxSB_SUNKEN) << panel;
    }

    struct Item {
        wxMenuItem* Item;
        const char* Label;
    };
    for (const Item& item :
         {Item{window->Open1, "&Open"}, Item{window->Exit1, "&Exit"},
          Item{window->ReloadBase1, "&Reload Base"}, Item{window->About1, "&About"}}) {
        EXPECT_EQ(item.Item->GetItemLabel(), item.Label);
        // The labels have "&" letters for the keyboard, but no shortcut such as Ctrl+O is attached
        // to the items.
        EXPECT_EQ(item.Item->GetAccel(), nullptr) << item.Label;
    }
    EXPECT_TRUE(window->N1->IsSeparator());
    EXPECT_EQ(window->pMenu->GetMenuLabel(0), "&File");
    EXPECT_EQ(window->pMenu->GetMenuLabel(1), "&Tools");
    EXPECT_EQ(window->pMenu->GetMenuLabel(2), "&Help");

    const char* const captions[] = {"Hash / FileName", "Offset", "ZSize", "Size"};
    // Together 395 + 3 * 80 = 635, which is 38 less than the width of the client area.
    const int widths[] = {395, 80, 80, 80};
    ASSERT_EQ(window->pReport->GetColumnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        wxListItem header;
        // The mask has to be set before GetColumn, as it tells the control which fields to fill
        // in.
        header.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        window->pReport->GetColumn(column, header);
        EXPECT_EQ(header.GetText(), captions[column]);
        EXPECT_EQ(header.GetAlign(), wxLIST_FORMAT_LEFT);
        EXPECT_EQ(window->pReport->GetColumnWidth(column), window->FromDIP(widths[column]));
    }
    const long reportStyle = window->pReport->GetWindowStyle();
    for (const long flag :
         {wxLC_REPORT, wxLC_VIRTUAL, wxLC_HRULES, wxLC_VRULES, wxLC_SINGLE_SEL, wxLC_EDIT_LABELS}) {
        EXPECT_TRUE(reportStyle & flag) << flag;
    }

    // Focus order follows creation: pHashString, pStrHash, pReport.
    const wxWindowList& children = window->GetChildren();
    // The window has other children too, such as the status bar, so only these three are picked
    // out and their relative order is compared.
    std::vector<wxWindow*> order;
    for (wxWindow* child : children) {
        if (child == window->pHashString || child == window->pStrHash || child == window->pReport) {
            order.push_back(child);
        }
    }
    EXPECT_EQ(order,
              (std::vector<wxWindow*>{window->pHashString, window->pStrHash, window->pReport}));
    EXPECT_FALSE(window->pStrHash->IsEditable());
    // The field is read-only but stays in the tab order, so it can still be reached by keyboard.
    EXPECT_TRUE(window->pStrHash->AcceptsFocusFromKeyboard());
    EXPECT_EQ(window->pHashString->GetValue(), "");
    EXPECT_EQ(window->pStrHash->GetValue(), "");

    // Every text fits its control.
    EXPECT_LE(window->pBar->GetTextExtent(kVersionText).x,
              window->pBar->GetSize().x - window->FromDIP(150 + 400));
    for (wxWindow* edit :
         {static_cast<wxWindow*>(window->pHashString), static_cast<wxWindow*>(window->pStrHash)}) {
        // A line of text must not be taller than the inside of its edit field, or it would be cut
        // off.
        EXPECT_LE(edit->GetCharHeight(), edit->GetClientSize().y) << edit->GetName();
    }
    CloseWindow(window);
}

TEST(GuiStartUp, ExitWhileIdleEndsAtOnce) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    wxCommandEvent click(wxEVT_MENU, window->Exit1->GetId());
    window->Exit1Click(click);
    // wx does not delete a closed top-level window at once but puts it on this list until the
    // event loop is idle. The pointer is therefore still valid here and for CloseWindow.
    EXPECT_TRUE(wxPendingDelete.Member(window));
    CloseWindow(window);
}

} // namespace
} // namespace gritwheel::test
