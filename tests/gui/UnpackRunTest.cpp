#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "app/TpReport.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"
#include "xpac/XpacRecords.h"

#include <algorithm>
#ifndef _WIN32
#include <fnmatch.h>
#endif
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/dnd.h>

namespace gritwheel::test {
namespace {

namespace fs = std::filesystem;

// A std::string, so that the caption helpers can append to it with + and the checks can compare it
// with box captions directly.
const std::string kTitle = kAppTitle;

// The caption of a run that has counted no entry, as with an empty archive or one that cannot be
// opened: the title followed by " - [empty.xpac]".
std::string Caption(const std::string& fileName) {
    return kTitle + " - [" + fileName + "]";
}
// The caption once entries are counted. Three entries out of three give the title followed by " -
// [three.xpac] [3/3]"; index is 1-based and names the entry being worked on or the last one
// reached.
std::string Caption(const std::string& fileName, std::size_t index, std::size_t count) {
    return Caption(fileName) + " [" + std::to_string(index) + "/" + std::to_string(count) + "]";
}

// `name` followed by a long copy's progress, " (NN %)" with one or two digits.
bool IsProgressOf(const std::string& text, const std::string& name) {
    const std::string start = name + " (";
    const std::string end = " %)";
    // The length check demands at least one character between the two ends. Without it "name ( %)"
    // would pass, because all_of is true for an empty range.
    if (!text.starts_with(start) || !text.ends_with(end) ||
        text.size() < start.size() + end.size() + 1) {
        return false;
    }
    // For "data/menu.xml (42 %)" the text has 20 characters, start 15 and end 3, which leaves the
    // two characters "42". A three-digit "100" is refused by the size check below.
    const std::string digits = text.substr(start.size(), text.size() - start.size() - end.size());
    return digits.size() <= 2 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A folder as the dialog reports it, with or without its closing separator.
std::string FolderOf(const std::string& folder) {
    std::string text = folder;
    // Stops at one character, so the root folder "/" stays as it is and does not become empty.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Converts to UTF-8 bytes, so cells compare directly with the paths and names that the tests hold
// as std::string.
std::string Cell(const TpMain& window, long row, long column) {
    return window.pReport->CellText(row, column).utf8_string();
}

// Each test gets its own program folder and window. The boxes of a run go to vectors local to the
// tests; boxes_ is the one handed over at start. TearDown closes the window while the folder and
// boxes_ still exist, since members are destroyed after it.
class GuiUnpackRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Three names, hence the "Base Records: 3" that some tests expect. An entry whose path is
        // not among them is shown and written under the name that UnknownEntryName makes from its
        // hash.
        folder_.WriteList("data/menu.xml\ndata/cars/car01.dds\nlast\n");
        window_ = StartWindow(folder_, boxes_);
        // A fatal failure in SetUp keeps gtest from running the test body, which uses window_
        // without checking it.
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { CloseWindow(window_); }

    // The rows an archive of these paths gives, in order, with the data laid out by
    // BuildArchive: one piece after another behind the table.
    void ExpectRows(const std::vector<std::string>& paths, const std::vector<std::string>& names,
                    std::size_t rowCount) {
        // Both the report's own count and the list control's must agree. A failed ASSERT leaves
        // just this helper, and the calling test goes on with its next check.
        ASSERT_EQ(window_->pReport->RowCount(), rowCount);
        ASSERT_EQ(window_->pReport->GetItemCount(), static_cast<long>(rowCount));
        // The data starts behind the table of all paths, even when rowCount is smaller because the
        // run stopped early. Using rowCount here would shift every expected offset.
        auto offset = static_cast<std::uint32_t>(kXpacHeaderSize + kXpacEntrySize * paths.size());
        for (std::size_t row = 0; row < rowCount; ++row) {
            const long r = static_cast<long>(row);
            // A piece is its path plus "!", so "data/menu.xml" with 13 characters takes 14 bytes.
            // Both size columns must show that same number.
            const std::string size = std::to_string(paths[row].size() + 1);
            EXPECT_EQ(Cell(*window_, r, 0), names[row]);
            EXPECT_EQ(Cell(*window_, r, 1), HexText8(offset));
            EXPECT_EQ(Cell(*window_, r, 2), size);
            EXPECT_EQ(Cell(*window_, r, 3), size);
            // Pieces lie without gaps: after "data/cars/car01.dds", 19 characters long, the next
            // offset is 20 higher.
            offset += static_cast<std::uint32_t>(paths[row].size() + 1);
        }
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

// The successful run, for listed and unlisted names, a file name with two dots and an archive
// without entries.
TEST_F(GuiUnpackRun, ListsWritesAndReportsCompletion) {
    const std::string unlisted = "data/unlisted.bin";
    // Built from the hash with the program's own functions, so the expectation follows the naming
    // rule instead of repeating its result as a literal.
    const std::string unknownName = UnknownEntryName(TestHashLibrary().Hash(HashedText(unlisted)));
    struct Case {
        const char* FileName;
        std::vector<std::string> Paths;
        std::vector<std::string> Rows; // as shown; the files go under the same names
    };
    const std::vector<Case> cases = {
        {"three.xpac",
         {"data/cars/car01.dds", unlisted, "data/menu.xml"},
         {"data/cars/car01.dds", unknownName, "data/menu.xml"}},
        {"one.entry.xpac", {"data/menu.xml"}, {"data/menu.xml"}},
        {"empty.xpac", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileName);
        const fs::path archive = folder_.WriteArchive(c.FileName, c.Paths);
        std::vector<ShownBox> boxes;
        OpenArchive(*window_, archive.string(), boxes);

        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].Message, "XPAC Archive Successfully Unpacked.");
        EXPECT_EQ(boxes[0].Caption, "Information");
        EXPECT_EQ(IconOf(boxes[0]), wxICON_INFORMATION);
        ExpectRows(c.Paths, c.Rows, c.Rows.size());
        // An archive without entries never reaches a first one, so its caption carries no "[n/n]"
        // part.
        EXPECT_EQ(window_->GetTitle().utf8_string(),
                  c.Paths.empty() ? Caption(c.FileName)
                                  : Caption(c.FileName, c.Paths.size(), c.Paths.size()));
        // A completed run clears the panel that names the current entry; a failed one leaves the
        // name there, as the failure test checks.
        EXPECT_EQ(PanelText(*window_, 1), "");

        // The output root is the archive's name up to its first dot.
        const std::string stem =
            std::string(c.FileName).substr(0, std::string(c.FileName).find('.'));
        // For "one.entry.xpac" the folder is "one", where fs::path's stem() would give
        // "one.entry". That is why the name is cut by hand here.
        const fs::path outRoot = folder_.Root() / stem;
        // The output root comes into being with the first file, so the empty archive must leave no
        // folder behind.
        EXPECT_EQ(fs::exists(outRoot), !c.Paths.empty());
        for (std::size_t i = 0; i < c.Paths.size(); ++i) {
            // Every piece contains its own path, so data written under the wrong name would show
            // up here. An unlisted entry's file is looked up under its unknown name.
            EXPECT_EQ(ReadFile(outRoot / c.Rows[i]), c.Paths[i] + "!") << c.Rows[i];
        }
    }
}

#ifndef _WIN32
// GTK matches a filter's pattern as fnmatch does, exactly; Windows folds case itself.
TEST(ArchivePattern, MatchesTheExtensionInAnyCaseAndNothingElse) {
    const struct {
        const char* Name;
        bool Matches;
    } rows[] = {{"cars.xpac", true}, {"CARS.XPAC", true},      {"cars.Xpac", true},
                {"cars.xPaC", true}, {"cars.xpac.bak", false}, {"cars.xpa", false},
                {"carsxpac", false}, {".xpac", true}};
    for (const auto& row : rows) {
        // fnmatch returns 0 for a match. With flags of 0 a leading dot gets no special treatment,
        // so ".xpac" can match like any other name.
        EXPECT_EQ(::fnmatch(kArchivePattern, row.Name, 0) == 0, row.Matches) << row.Name;
    }
}
#endif

// Opens twice on purpose. The first run makes the archive's folder the current one, so the second
// shows that the dialog starts in the program's folder regardless of the current folder.
TEST_F(GuiUnpackRun, OpenDialogIsSetUpAsTheFormSays) {
    fs::create_directories(folder_.Root() / "archives");
    const fs::path archive = folder_.WriteArchive("archives/a.xpac", {"data/menu.xml"});
    std::vector<ShownFileDialog> shown(2);
    for (ShownFileDialog& dialog : shown) {
        std::vector<ShownBox> boxes;
        // The test answers the dialog without selecting a file in it, so the path comes through
        // this seam.
        window_->ChosenPath = [&] { return wxString::FromUTF8(archive.string()); };
        wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
        wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_OK, dialog),
                      ExpectBox(boxes));
        EXPECT_EQ(dialog.Title, "Open XPAC archive");
        EXPECT_EQ(dialog.Wildcard, wxString("Gritwheel Archives (*.XPAC)|") + kArchivePattern);
        // Without wxFD_FILE_MUST_EXIST the name of a missing file can get through the dialog; the
        // run then reports it with its own box.
        EXPECT_FALSE(dialog.Style & wxFD_FILE_MUST_EXIST);
        EXPECT_FALSE(dialog.Style & wxFD_SAVE);
        // Choosing the file makes its folder the current one.
        EXPECT_EQ(fs::current_path(), folder_.Root() / "archives");
    }
    // The program's folder every time, wherever the archive chosen last lies.
    for (const ShownFileDialog& dialog : shown) {
        // Checked after both runs, from what each dialog recorded when it was shown. FolderOf
        // evens out a closing separator.
        EXPECT_EQ(FolderOf(dialog.Directory), folder_.Root().string());
    }
}

// The dialog starts in the program's folder, so the last archive's name is offered when it lies
// there, as beside.xpac does, and left out when it lies elsewhere, as away.xpac does.
TEST_F(GuiUnpackRun, OpenDialogOffersTheLastArchiveOnlyWhereItStarts) {
    fs::create_directories(folder_.Root() / "archives");
    struct Row {
        const char* Archive;
        bool Offered;
    };
    for (const Row row : {Row{"beside.xpac", true}, Row{"archives/away.xpac", false}}) {
        const fs::path archive = folder_.WriteArchive(row.Archive, {"data/menu.xml"});
        std::vector<ShownBox> boxes;
        OpenArchive(*window_, archive.string(), boxes);
        ShownFileDialog again;
        wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
        // Cancelled, so no run follows and no box is expected; the dialog is opened just to record
        // what it offers.
        wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_CANCEL, again));
        EXPECT_EQ(FolderOf(again.Directory), folder_.Root().string()) << row.Archive;
        // Compares two booleans, so the row for away.xpac fails if its bare name is offered
        // although the folder shown does not hold it.
        EXPECT_EQ(again.FileName == archive.filename().string(), row.Offered)
            << row.Archive << ": " << again.FileName;
    }
}

TEST_F(GuiUnpackRun, CancelledDialogChangesNothing) {
    const fs::path archive = folder_.WriteArchive("keep.xpac", {"data/menu.xml", "x/y"});
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, archive.string(), boxes);
    // The run before has left this panel empty, so a needless clearing could not be noticed. A
    // text set by hand makes it visible.
    window_->SetStatusText("left by hand", 1);
    const wxString caption = window_->GetTitle();

    ShownFileDialog dialog;
    wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
    wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_CANCEL, dialog));
    EXPECT_EQ(window_->GetTitle(), caption);
    EXPECT_EQ(window_->pReport->RowCount(), 2U);
    EXPECT_EQ(PanelText(*window_, 1), "left by hand");
    EXPECT_EQ(PanelText(*window_, 0), "Base Records: 3");
}

// A good archive is unpacked first, so that there are rows and a caption for the rejected one to
// clear.
TEST_F(GuiUnpackRun, RejectedHeaderResetsTheCaptionAndWritesNothing) {
    const fs::path good = folder_.WriteArchive("good.xpac", {"data/menu.xml"});
    std::vector<ShownBox> first;
    OpenArchive(*window_, good.string(), first);
    ASSERT_EQ(window_->pReport->RowCount(), 1U);

    // First and second header words both non-zero.
    std::string header(kXpacHeaderSize, '\0');
    // Bytes 0 and 4 lie in different header words, so both words are non-zero whichever byte order
    // they are read in.
    header[0] = 1;
    header[4] = 1;
    const fs::path bad = folder_.WriteBytes("bad.xpac", header);
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, bad.string(), boxes);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "Invalid XPAC archive!");
    EXPECT_EQ(boxes[0].Caption, "Error");
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    // The bare title, without the file's name. An archive that cannot be opened at all keeps its
    // name in the caption instead.
    EXPECT_EQ(window_->GetTitle(), kTitle);
    EXPECT_EQ(window_->pReport->RowCount(), 0U);
    EXPECT_EQ(window_->pReport->GetItemCount(), 0);
    EXPECT_FALSE(fs::exists(folder_.Root() / "bad"));
}

// A run that fails partway keeps its rows, caption and current entry on show, and the files
// finished before the failure stay on disk.
TEST_F(GuiUnpackRun, FailureShowsTheStandardBoxAndKeepsTheRunsState) {
    const std::vector<std::string> paths = {"data/cars/car01.dds", "data/menu.xml", "last"};
    struct Case {
        const char* Name;
        // Prepares the failure; returns the archive.
        std::function<fs::path(const ProgramFolderFixture&)> Prepare;
        // Only the beginning is compared, because the rest may be the system's own reason, whose
        // wording differs between systems.
        std::string MessageStart;
        std::size_t Rows; // rows shown when the run ended, the failing one included
    };
    const std::vector<Case> cases = {
        {"a folder stands where a file goes",
         [&](const ProgramFolderFixture& f) {
             // A folder already has the second entry's name, so the first file is written, the
             // second cannot be created and two rows are shown.
             fs::create_directories(f.Root() / "blocked" / "data" / "menu.xml");
             return f.WriteArchive("blocked.xpac", paths);
         },
         "Cannot create file \"" + (folder_.Root() / "blocked" / "data" / "menu.xml").string() +
             "\". ",
         2},
        {"the last entry's data runs past the end",
         [&](const ProgramFolderFixture& f) {
             const fs::path archive = f.WriteArchive("short.xpac", paths);
             // The last piece is "last!", 5 bytes, of which 2 remain. The two pieces before it are
             // whole, so the run fails at the third row.
             fs::resize_file(archive, fs::file_size(archive) - 3);
             return archive;
         },
         "Stream read error.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path archive = c.Prepare(folder_);
        std::vector<ShownBox> boxes;
        OpenArchive(*window_, archive.string(), boxes);

        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].Caption, kTitle);
        EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
        // Searching backwards from position 0 can find the text just at the very start, so a
        // result of 0 means that the message begins with it.
        EXPECT_EQ(boxes[0].Message.rfind(c.MessageStart, 0), 0U) << boxes[0].Message;
        // The box adds one period; the system's reason brings none of its own.
        EXPECT_EQ(boxes[0].Message.back(), '.');
        EXPECT_NE(boxes[0].Message.substr(boxes[0].Message.size() - 2), "..");

        // The failing entry has its row too: a row is added before its data is written. All the
        // paths are in the list, so they serve as names as well.
        ExpectRows(paths, paths, c.Rows);
        const std::string failing = paths[c.Rows - 1];
        EXPECT_EQ(PanelText(*window_, 1).utf8_string(), failing);
        // The counter stops at the failing entry, "[2/3]" for the blocked file and "[3/3]" for the
        // short archive.
        EXPECT_EQ(window_->GetTitle().utf8_string(),
                  Caption(archive.filename().string(), c.Rows, paths.size()));
        const fs::path outRoot = folder_.Root() / archive.stem();
        EXPECT_EQ(ReadFile(outRoot / paths[0]), paths[0] + "!");
        // In the first case the run never gets to "last"; in the second its copy breaks off, and
        // no file may stand under its name.
        EXPECT_FALSE(fs::exists(outRoot / "last"));
    }
}

// The good run first leaves a caption and a row, so that the checks can tell fresh state from old.
TEST_F(GuiUnpackRun, ArchiveThatCannotBeOpenedLeavesTheCaptionNamingIt) {
    const fs::path good = folder_.WriteArchive("good.xpac", {"data/menu.xml"});
    std::vector<ShownBox> first;
    OpenArchive(*window_, good.string(), first);

    const fs::path missing = folder_.Root() / "missing.xpac";
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, missing.string(), boxes);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, kTitle);
    EXPECT_EQ(boxes[0].Message.rfind("Cannot open file \"" + missing.string() + "\". ", 0), 0U)
        << boxes[0].Message;
    // The caption already names the new archive when opening it fails, but no entry has been
    // counted.
    EXPECT_EQ(window_->GetTitle().utf8_string(), Caption("missing.xpac"));
    EXPECT_EQ(window_->pReport->RowCount(), 0U);
}

// One listed name is Latin-1 and one unlisted path is UTF-8, to cover both the shown text and the
// bytes behind it.
TEST_F(GuiUnpackRun, NamesThatAreNotUtf8ShowAsLatin1) {
    const std::string latin1 = "data/m\xE9nu.xml"; // "menu" with e-acute in Latin-1
    folder_.WriteList(latin1 + "\nlast\n");
    wxCommandEvent reload(wxEVT_MENU, window_->ReloadBase1->GetId());
    // The window read its list at the start, so the rewritten one takes effect just through this
    // reload, which must come before the archive is opened.
    window_->ReloadBase1Click(reload);
    const fs::path archive = folder_.WriteArchive("latin.xpac", {latin1, "data/\xC3\xA9t\xC3\xA9"});
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, archive.string(), boxes);
    ASSERT_EQ(window_->pReport->RowCount(), 2U);
    // The byte E9 followed by "n" is not valid UTF-8, so the name is read as Latin-1 and its
    // e-acute becomes C3 A9 in UTF-8.
    EXPECT_EQ(window_->pReport->CellText(0, 0), wxString::FromUTF8("data/m\xC3\xA9nu.xml"));
    // The file keeps the list's bytes.
    EXPECT_EQ(ReadFile(folder_.Root() / "latin" / latin1), latin1 + "!");
    const std::string unknown =
        UnknownEntryName(TestHashLibrary().Hash(HashedText("data/\xC3\xA9t\xC3\xA9")));
    // The second path is not in the list, so its row shows the unknown name, computed from the
    // hash of the same bytes.
    EXPECT_EQ(Cell(*window_, 1, 0), unknown);
}

TEST_F(GuiUnpackRun, CommandsDuringTheRunWaitForIt) {
    const fs::path archive = folder_.WriteArchive("busy.xpac", {"data/menu.xml"});
    // The seam runs inside the run: Open and Reload Base must start nothing there, and Exit
    // must wait for the run and its completion box.
    folder_.WriteList("a\nb\nc\nd\n");
    bool sawWork = false;
    window_->ChosenPath = [&] {
        // Recorded here and checked after the run: the window must count as working as soon as it
        // asks for the path.
        sawWork = window_->Working();
        wxCommandEvent open(wxEVT_MENU, window_->Open1->GetId());
        window_->Open1Click(open); // a second dialog would fail the test
        wxCommandEvent reload(wxEVT_MENU, window_->ReloadBase1->GetId());
        window_->ReloadBase1Click(reload);
        wxCommandEvent exit(wxEVT_MENU, window_->Exit1->GetId());
        window_->Exit1Click(exit);
        return wxString::FromUTF8(archive.string());
    };
    ShownFileDialog dialog;
    std::vector<ShownBox> boxes;
    wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
    // Expects exactly one file dialog and one box, so a second dialog from the nested Open would
    // fail the test.
    wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_OK, dialog), ExpectBox(boxes));
    EXPECT_TRUE(sawWork);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "XPAC Archive Successfully Unpacked.");
    // The completion box must come up before the window starts to close, although Exit was clicked
    // long before.
    EXPECT_FALSE(boxes[0].OwnerClosing);
    // The list on disk has held four names since before the run, so a reload that did run would
    // show 4 here.
    EXPECT_EQ(PanelText(*window_, 0), "Base Records: 3"); // the reload did not run
    EXPECT_EQ(ReadFile(folder_.Root() / "busy" / "data" / "menu.xml"), "data/menu.xml!");
    EXPECT_TRUE(window_->Ending());
    // wxWidgets puts a closing top-level window on this list and deletes it later, which is why
    // window_ can still be read here.
    EXPECT_TRUE(wxPendingDelete.Member(window_));
}

// An archive of one entry "data/menu.xml" of `size` bytes that it holds as a hole: long to
// copy, cheap to make.
fs::path WriteLongArchive(const ProgramFolderFixture& folder, const std::string& fileName,
                          std::uint32_t size) {
    XpacHeader header;
    header.EntryCount = 1;
    XpacEntry entry;
    entry.NameHash = TestHashLibrary().Hash(HashedText("data/menu.xml"));
    entry.DataOffset = 4096;
    entry.DataSize = size;
    // Equal sizes, so the unpacked file has as many bytes as the archive holds for the entry.
    entry.ZSize = size;
    std::string bytes(kXpacHeaderSize + kXpacEntrySize, '\0');
    EncodeHeader(header, false, reinterpret_cast<unsigned char*>(bytes.data()));
    EncodeEntry(entry, false, reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize);
    const fs::path archive = folder.WriteBytes(fileName, bytes);
    // Extending the file fills it with zero bytes, which most file systems keep as a hole. The sum
    // is made in 64 bits so that a size close to 4 GiB cannot wrap.
    fs::resize_file(archive, std::uint64_t{4096} + size);
    return archive;
}

TEST_F(GuiUnpackRun, WhileARunIsOnTheCommandsThatStartWorkAreGreyedAndExitSaysItWaits) {
    // Long enough that the window lets events run inside it.
    const fs::path archive = WriteLongArchive(folder_, "grey.xpac", 256u << 20);
    struct Row {
        const char* Label;
        bool Exit;
        const char* PanelMeanwhile;
        bool ProgressMayFollow;
    };
    // Alone, the entry shows, with its progress when events ran during its copy.
    const Row rows[] = {{"run alone", false, "data/menu.xml", true},
                        {"exit during the run", true, "Exiting after this archive\u2026", false}};
    // The row with Exit has to stay last, because the window is waiting for deletion after it.
    for (const Row& row : rows) {
        std::vector<bool> startingEnabled;
        std::vector<bool> enabledMeanwhile;
        std::string panelMeanwhile;
        window_->ChosenPath = [&] {
            for (wxMenuItem* item :
                 {window_->Open1, window_->UnpackTo1, window_->ReloadBase1, window_->FindNames1,
                  window_->PackFolder1, window_->About1, window_->Exit1}) {
                // Read while the path is being asked for, so the commands must be greyed before
                // the copy begins.
                startingEnabled.push_back(item->IsEnabled());
            }
            // Served inside the run, when it lets events run during the copy.
            window_->CallAfter([&] {
                if (row.Exit) {
                    wxCommandEvent exit(wxEVT_MENU, window_->Exit1->GetId());
                    window_->Exit1Click(exit);
                }
                // Read after the Exit click, so that the second row sees the waiting notice in
                // place of the entry's name.
                panelMeanwhile = PanelText(*window_, 1).utf8_string();
                enabledMeanwhile.push_back(window_->Open1->IsEnabled());
            });
            return wxString::FromUTF8(archive.string());
        };
        ShownFileDialog dialog;
        std::vector<ShownBox> boxes;
        wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
        wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_OK, dialog),
                      ExpectBox(boxes));
        ASSERT_EQ(boxes.size(), 1U) << row.Label;
        // In the order listed above: the five commands that start work are greyed, while About and
        // Exit stay enabled.
        EXPECT_EQ(startingEnabled,
                  (std::vector<bool>{false, false, false, false, false, true, true}))
            << row.Label;
        // A vector instead of a flag, so one comparison shows both that the queued call was served
        // exactly once and that Open was greyed then. An unserved call would leave it empty.
        EXPECT_EQ(enabledMeanwhile, std::vector<bool>{false}) << row.Label;
        EXPECT_TRUE(panelMeanwhile == row.PanelMeanwhile ||
                    (row.ProgressMayFollow && IsProgressOf(panelMeanwhile, row.PanelMeanwhile)))
            << row.Label << ": " << panelMeanwhile;
        // The run has ended: the panel is empty and the commands are back.
        EXPECT_EQ(PanelText(*window_, 1), "") << row.Label;
        EXPECT_TRUE(window_->Open1->IsEnabled() && window_->UnpackTo1->IsEnabled() &&
                    window_->ReloadBase1->IsEnabled() && window_->FindNames1->IsEnabled() &&
                    window_->PackFolder1->IsEnabled())
            << row.Label;
        // Exit takes effect after the run has finished; without it the window must stay.
        EXPECT_EQ(wxPendingDelete.Member(window_), row.Exit) << row.Label;
    }
}

TEST_F(GuiUnpackRun, EventsRunInsideOneLongEntry) {
    // 256 MiB, long enough for the window to let events run during the copy of this single entry.
    const std::uint32_t size = 256u << 20;
    const fs::path archive = WriteLongArchive(folder_, "long.xpac", size);
    const fs::path target = folder_.Root() / "long" / "data" / "menu.xml";

    // Posted before the run: served only when events run, and the file has no name until its
    // copy is done.
    bool served = false;
    bool servedBeforeTheFileWasNamed = false;
    std::string captionMeanwhile;
    std::string panelMeanwhile;
    window_->ChosenPath = [&] {
        // CallAfter queues the function until events are next processed. Served inside the run, it
        // sees the state in the middle of the copy.
        window_->CallAfter([&] {
            served = true;
            servedBeforeTheFileWasNamed = !fs::exists(target);
            captionMeanwhile = window_->GetTitle().utf8_string();
            panelMeanwhile = PanelText(*window_, 1).utf8_string();
        });
        return wxString::FromUTF8(archive.string());
    };
    ShownFileDialog dialog;
    std::vector<ShownBox> boxes;
    wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
    wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_OK, dialog), ExpectBox(boxes));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "XPAC Archive Successfully Unpacked.");
    EXPECT_TRUE(served);
    EXPECT_TRUE(servedBeforeTheFileWasNamed);
    // The counter includes the entry in progress, so the only entry reads "[1/1]" before its copy
    // is done.
    EXPECT_EQ(captionMeanwhile, Caption("long.xpac", 1, 1));
    // So long an entry shows how far its copy is.
    EXPECT_TRUE(IsProgressOf(panelMeanwhile, "data/menu.xml")) << panelMeanwhile;
    EXPECT_EQ(fs::file_size(target), size);
}

TEST_F(GuiUnpackRun, UnpackToWritesBelowTheChosenFolderAsOpenWritesBesideTheArchive) {
    const fs::path archive = folder_.WriteArchive("menu.xpac", {"data/menu.xml", "x/unlisted"});
    fs::create_directories(folder_.Root() / "elsewhere");
    struct Row {
        const char* Label;
        int FolderAnswer;
        const char* Folder;
        const char* BoxStart; // empty for no box
    };
    const Row rows[] = {
        {"folder chosen", wxID_OK, "elsewhere", "XPAC Archive Successfully Unpacked."},
        {"folder dialog cancelled", wxID_CANCEL, "elsewhere", ""},
        {"folder missing", wxID_OK, "nowhere", "Cannot open folder \""},
    };
    for (const Row& row : rows) {
        // Left by an earlier run, to see what a cancelled one keeps.
        std::vector<ShownBox> earlier;
        // Gives every row the same start: the caption of old.xpac and one report row, which a
        // cancelled command must leave alone.
        OpenArchive(*window_, folder_.WriteArchive("old.xpac", {"data/menu.xml"}).string(),
                    earlier);
        // Clears what the row before may have unpacked, so that files found later come from this
        // row.
        fs::remove_all(folder_.Root() / "elsewhere" / "menu");
        const std::string caption = window_->GetTitle().utf8_string();

        window_->ChosenPath = [&] { return wxString::FromUTF8(archive.string()); };
        window_->ChosenFolder = [&] {
            return wxString::FromUTF8((folder_.Root() / row.Folder).string());
        };
        ShownFileDialog dialog;
        std::vector<ShownBox> boxes;
        wxCommandEvent click(wxEVT_MENU, window_->UnpackTo1->GetId());
        // An empty start stands for no box. The call is separate because the expected dialogs are
        // fixed in each wxTEST_DIALOG, and an expected box that never came would fail.
        if (row.BoxStart[0] == '\0') {
            wxTEST_DIALOG(window_->UnpackTo1Click(click), ExpectOpenDialog(wxID_OK, dialog),
                          ExpectFolderDialog(row.FolderAnswer));
            // The caption and the single row of old.xpac survive, so nothing may be reset until
            // the folder has been chosen.
            EXPECT_EQ(window_->GetTitle().utf8_string(), caption) << row.Label;
            EXPECT_EQ(window_->pReport->RowCount(), 1U) << row.Label;
            EXPECT_FALSE(fs::exists(folder_.Root() / "elsewhere" / "menu")) << row.Label;
            continue;
        }
        wxTEST_DIALOG(window_->UnpackTo1Click(click), ExpectOpenDialog(wxID_OK, dialog),
                      ExpectFolderDialog(row.FolderAnswer), ExpectBox(boxes));
        EXPECT_EQ(FolderOf(dialog.Directory), folder_.Root().string()) << row.Label;
        ASSERT_EQ(boxes.size(), 1U) << row.Label;
        EXPECT_EQ(boxes[0].Message.rfind(row.BoxStart, 0), 0U) << boxes[0].Message;
        if (row.FolderAnswer == wxID_OK && std::string(row.Folder) == "elsewhere") {
            // The rows and the caption of File > Open; the files below the chosen folder.
            ExpectRows({"data/menu.xml", "x/unlisted"},
                       {"data/menu.xml",
                        UnknownEntryName(TestHashLibrary().Hash(HashedText("x/unlisted")))},
                       2);
            EXPECT_EQ(window_->GetTitle().utf8_string(), Caption("menu.xpac", 2, 2));
            EXPECT_EQ(ReadFile(folder_.Root() / "elsewhere" / "menu" / "data/menu.xml"),
                      "data/menu.xml!");
        }
        // With a chosen folder, even a missing one, nothing may be written beside the archive,
        // where File > Open would put it.
        EXPECT_FALSE(fs::exists(folder_.Root() / "menu")) << row.Label;
    }
}

TEST_F(GuiUnpackRun, ArchivesDroppedOnTheWindowOpenInTurnAsFileOpenWould) {
    const fs::path one = folder_.WriteArchive("one.xpac", {"data/menu.xml"});
    const fs::path two = folder_.WriteArchive("two.xpac", {"data/menu.xml", "data/cars/car01.dds"});
    wxArrayString files;
    files.Add(wxString::FromUTF8(one.string()));
    files.Add(wxString::FromUTF8(two.string()));
    // The report has a drop target of its own, so dropping on it must work just as on the window
    // around it.
    for (wxWindow* onto :
         {static_cast<wxWindow*>(window_), static_cast<wxWindow*>(window_->pReport)}) {
        // Without this the files from the first pass would satisfy the checks of the second.
        fs::remove_all(folder_.Root() / "one");
        fs::remove_all(folder_.Root() / "two");
        auto* target = dynamic_cast<wxFileDropTarget*>(onto->GetDropTarget());
        ASSERT_NE(target, nullptr) << onto->GetName();
        // Accepting the drop opens nothing yet. The archives are queued and opened when pending
        // events are processed, which is why the boxes are expected there.
        ASSERT_TRUE(target->OnDropFiles(20, 20, files));
        std::vector<ShownBox> boxes;
        wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), ExpectBox(boxes), ExpectBox(boxes));
        ASSERT_EQ(boxes.size(), 2U);
        for (const ShownBox& box : boxes) {
            EXPECT_EQ(box.Message, "XPAC Archive Successfully Unpacked.");
        }
        // The second archive's run replaces the rows of the first, so the report shows two.zpac's
        // kind of result: just the entries of the archive opened last.
        ExpectRows({"data/menu.xml", "data/cars/car01.dds"},
                   {"data/menu.xml", "data/cars/car01.dds"}, 2);
        EXPECT_EQ(window_->GetTitle().utf8_string(), Caption("two.xpac", 2, 2));
        EXPECT_EQ(ReadFile(folder_.Root() / "one" / "data/menu.xml"), "data/menu.xml!");
        EXPECT_EQ(ReadFile(folder_.Root() / "two" / "data/cars/car01.dds"), "data/cars/car01.dds!");
    }

    // During a run a drop is refused and opens nothing.
    bool accepted = true;
    const fs::path busy = folder_.WriteArchive("busy.xpac", {"data/menu.xml"});
    window_->ChosenPath = [&] {
        accepted =
            dynamic_cast<wxFileDropTarget*>(window_->GetDropTarget())->OnDropFiles(20, 20, files);
        return wxString::FromUTF8(busy.string());
    };
    ShownFileDialog dialog;
    std::vector<ShownBox> boxes;
    wxCommandEvent click(wxEVT_MENU, window_->Open1->GetId());
    wxTEST_DIALOG(window_->Open1Click(click), ExpectOpenDialog(wxID_OK, dialog), ExpectBox(boxes));
    // A run that a drop left behind would come up here, with boxes nobody answers.
    wxTheApp->ProcessPendingEvents();
    // The flag starts as true, so this also fails if the drop was never tried during the run.
    EXPECT_FALSE(accepted);
    EXPECT_EQ(boxes.size(), 1U);
    // The caption still names busy.xpac; had the refused files been opened later, it would name
    // two.xpac.
    EXPECT_EQ(window_->GetTitle().utf8_string(), Caption("busy.xpac", 1, 1));
}

} // namespace
} // namespace gritwheel::test
