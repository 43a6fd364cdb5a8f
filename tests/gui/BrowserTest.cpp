#include "GuiFixtures.h"
#include "app/StartUp.h"
#include "app/TpBrowser.h"
#include "app/TpReport.h"
#include "app/uFindNames.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/dnd.h>
#include <wx/timer.h>

namespace gritwheel::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder below `root`, as paths relative to it.
std::set<std::string> TreeOf(const fs::path& root) {
    std::set<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        paths.insert(fs::relative(item.path(), root).generic_string());
    }
    return paths;
}

std::string Cell(const TpBrowser& browser, long row, long column) {
    return browser.pEntries->GetItemText(row, static_cast<int>(column)).utf8_string();
}

std::vector<std::string> ShownNames(const TpBrowser& browser) {
    std::vector<std::string> names;
    for (long row = 0; row < browser.pEntries->GetItemCount(); ++row) {
        names.push_back(Cell(browser, row, 0));
    }
    return names;
}

void Select(TpBrowser& browser, const std::vector<long>& rows) {
    browser.pEntries->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (const long row : rows) {
        browser.pEntries->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

std::vector<std::string> SelectedNames(const TpBrowser& browser) {
    std::vector<std::string> names;
    for (long row = browser.pEntries->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
         row != -1;
         row = browser.pEntries->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        names.push_back(Cell(browser, row, 0));
    }
    return names;
}

void ClickHeader(TpBrowser& browser, int column) {
    wxListEvent click(wxEVT_LIST_COL_CLICK, browser.pEntries->GetId());
    click.SetEventObject(browser.pEntries);
    click.m_col = column;
    browser.pEntries->ProcessWindowEvent(click);
}

void TypeFilter(TpBrowser& browser, const std::string& text) {
    // SetValue sends the text event, as each keystroke does.
    browser.pFilter->SetValue(wxString::FromUTF8(text));
}

void Toggle(wxCheckBox* box, bool on) {
    box->SetValue(on);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetInt(on ? 1 : 0);
    click.SetEventObject(box);
    box->ProcessWindowEvent(click);
}

void Choose(wxChoice* choice, const std::string& text) {
    choice->SetStringSelection(wxString::FromUTF8(text));
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(choice->GetSelection());
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
}

void Menu(TpBrowser& browser, const wxMenuItem* item) {
    wxCommandEvent click(wxEVT_MENU, item->GetId());
    click.SetEventObject(&browser);
    browser.ProcessWindowEvent(click);
}

std::string ClipboardText() {
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        return "(no text)";
    }
    wxTextDataObject data;
    wxTheClipboard->GetData(data);
    return data.GetText().utf8_string();
}

class GuiBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList("data/menu.xml\ndata/cars/car01.dds\ndata/cars/car02.dds\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        CloseWindow(window_);
        // The clipboard owns what was copied until it is cleared; the tests' process never
        // shuts the toolkit's modules down, where the program clears it.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }

    // The four entries: two below data/cars, one in data, one unknown.
    fs::path WriteFourEntries(const std::string& fileName = "four.xpac") {
        return folder_.WriteArchive(fileName, {"data/cars/car02.dds", "data/menu.xml",
                                               "secret/unlisted.bin", "data/cars/car01.dds"});
    }

    // File > Browse with `path` chosen in the dialog; the boxes it shows are kept.
    void Browse(const fs::path& path, std::vector<ShownBox>& boxes) {
        window_->ChosenPath = [path] { return wxString::FromUTF8(path.string()); };
        ShownFileDialog dialog;
        wxCommandEvent click(wxEVT_MENU, window_->Browse1->GetId());
        wxTEST_DIALOG(
            {
                window_->Browse1Click(click);
                wxTheApp->ProcessPendingEvents();
            },
            ExpectOpenDialog(wxID_OK, dialog), ExpectBox(boxes).Optional());
        window_->ChosenPath = nullptr;
    }

    TpBrowser* BrowseOne(const fs::path& path) {
        std::vector<ShownBox> boxes;
        Browse(path, boxes);
        EXPECT_TRUE(boxes.empty());
        const std::vector<TpBrowser*> browsers = OpenBrowsers();
        return browsers.empty() ? nullptr : browsers.back();
    }

    void ChooseFolder(TpBrowser& browser, const std::string& path) {
        const wxTreeItemId item = browser.ItemOfFolder(path);
        ASSERT_TRUE(item.IsOk()) << path;
        browser.pTree->SelectItem(item);
        wxTheApp->ProcessPendingEvents();
    }

    void ToggleBelow(TpBrowser& browser, bool below) { Toggle(browser.pBelow, below); }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

TEST_F(GuiBrowser, FileBrowseShowsEveryEntryAndWritesNothing) {
    const fs::path archive = WriteFourEntries();
    const std::set<std::string> before = TreeOf(folder_.Root());
    TpBrowser* browser = BrowseOne(archive);
    ASSERT_NE(browser, nullptr);

    EXPECT_TRUE(browser->IsShown());
    EXPECT_NE(browser, static_cast<wxWindow*>(window_));
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{
                  "data/cars/car02.dds", "data/menu.xml",
                  UnknownEntryName(TestHashLibrary().Hash(HashedText("secret/unlisted.bin"))),
                  "data/cars/car01.dds"}));
    // The data lie one piece after another behind the table, each its path and "!".
    const auto firstOffset = static_cast<std::uint32_t>(kXpacHeaderSize + kXpacEntrySize * 4);
    EXPECT_EQ(Cell(*browser, 0, 1),
              HexText8(TestHashLibrary().Hash(HashedText("data/cars/car02.dds"))));
    EXPECT_EQ(Cell(*browser, 0, 2), HexText8(firstOffset));
    EXPECT_EQ(Cell(*browser, 1, 2), HexText8(firstOffset + 20));
    EXPECT_EQ(Cell(*browser, 1, 3), "14");
    EXPECT_EQ(Cell(*browser, 1, 4), "14");
    EXPECT_EQ(Cell(*browser, 1, 5), "");
    EXPECT_EQ(browser->pStatus->GetStatusText(0).utf8_string(), archive.string());
    EXPECT_EQ(browser->pStatus->GetStatusText(1).utf8_string(), "4 entries, little-endian");
    EXPECT_EQ(browser->pStatus->GetStatusText(2).utf8_string(), "0 selected, 0 bytes");
    // The main window is as it was: no run, no rows.
    EXPECT_EQ(window_->pReport->RowCount(), 0U);
    EXPECT_EQ(TreeOf(folder_.Root()), before);
}

TEST_F(GuiBrowser, SeveralArchivesOpenEachInAWindowOfItsOwn) {
    const fs::path first = WriteFourEntries("first.xpac");
    const fs::path second = folder_.WriteArchive("second.xpac", {"data/menu.xml"});
    TpBrowser* one = BrowseOne(first);
    TpBrowser* two = BrowseOne(second);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(OpenBrowsers().size(), 2U);
    EXPECT_EQ(one->pEntries->GetItemCount(), 4);
    EXPECT_EQ(two->pEntries->GetItemCount(), 1);
    EXPECT_TRUE(one->GetWindowStyleFlag() & wxRESIZE_BORDER);
}

TEST_F(GuiBrowser, ABadArchiveSaysTheRunsTextAndOpensNothing) {
    const struct {
        const char* FileName;
        std::string Bytes;
    } cases[] = {{"text.xpac", std::string(64, 'x')}, {"short.xpac", "XP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileName);
        const fs::path archive = folder_.WriteBytes(c.FileName, c.Bytes);
        const std::set<std::string> before = TreeOf(folder_.Root());
        std::vector<ShownBox> boxes;
        Browse(archive, boxes);
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
        EXPECT_FALSE(boxes[0].Message.empty());
        EXPECT_TRUE(OpenBrowsers().empty());
        EXPECT_EQ(TreeOf(folder_.Root()), before);
    }
    // One that is not there at all.
    std::vector<ShownBox> boxes;
    Browse(folder_.Root() / "missing.xpac", boxes);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].Message.find("missing.xpac"), std::string::npos) << boxes[0].Message;
    EXPECT_TRUE(OpenBrowsers().empty());
}

TEST_F(GuiBrowser, TheTreeCountsEachFolderAndChoosingOneShowsItsEntries) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    // Each entry holds its path and "!": data/cars 40 bytes, data/menu.xml 14.
    EXPECT_EQ(browser->pTree->GetItemText(browser->ItemOfFolder("data")).utf8_string(),
              "data (3, 54 bytes)");
    EXPECT_EQ(browser->pTree->GetItemText(browser->ItemOfFolder("data/cars")).utf8_string(),
              "cars (2, 40 bytes)");
    EXPECT_EQ(browser->pTree->GetItemText(browser->ItemOfFolder("__Unknown")).utf8_string(),
              "__Unknown (1, 20 bytes)");
    EXPECT_EQ(browser->pTree->GetItemText(browser->ItemOfFolder("")).utf8_string(),
              "four.xpac (4, 74 bytes)");

    ChooseFolder(*browser, "data");
    EXPECT_EQ(ShownNames(*browser), (std::vector<std::string>{"data/menu.xml"}));
    ToggleBelow(*browser, true);
    EXPECT_EQ(ShownNames(*browser).size(), 3U);
    ChooseFolder(*browser, "data/cars");
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{"data/cars/car02.dds", "data/cars/car01.dds"}));
    ToggleBelow(*browser, false);
    EXPECT_EQ(ShownNames(*browser).size(), 2U);
    // The archive at the tree's top is the flat list of everything, one click away.
    ChooseFolder(*browser, "");
    EXPECT_EQ(ShownNames(*browser).size(), 4U);
}

TEST_F(GuiBrowser, ReloadBaseResolvesTheOpenBrowsersNamesAgain) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    const std::string unknown =
        UnknownEntryName(TestHashLibrary().Hash(HashedText("secret/unlisted.bin")));
    ASSERT_EQ(Cell(*browser, 2, 0), unknown);
    browser->pEntries->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    folder_.WriteList("data/menu.xml\ndata/cars/car01.dds\ndata/cars/car02.dds\n"
                      "secret/unlisted.bin\n");
    wxCommandEvent click(wxEVT_MENU, window_->ReloadBase1->GetId());
    window_->ReloadBase1Click(click);
    EXPECT_EQ(Cell(*browser, 2, 0), "secret/unlisted.bin");
    EXPECT_TRUE(browser->ItemOfFolder("secret").IsOk());
    EXPECT_FALSE(browser->ItemOfFolder("__Unknown").IsOk());
    // The selected row is still the selected one.
    EXPECT_EQ(browser->pEntries->SelectedEntries(), (std::vector<CatalogRow>{2}));
}

TEST_F(GuiBrowser, ArchivesDroppedOnABrowserOpenInBrowsersOfTheirOwn) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    const fs::path second = folder_.WriteArchive("second.xpac", {"data/menu.xml"});
    const fs::path third = folder_.WriteArchive("third.xpac", {"a", "b"});
    wxArrayString files;
    files.Add(wxString::FromUTF8(second.string()));
    files.Add(wxString::FromUTF8(third.string()));
    auto* target = dynamic_cast<wxFileDropTarget*>(browser->pEntries->GetDropTarget());
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->OnDropFiles(20, 20, files));
    wxTheApp->ProcessPendingEvents();
    const std::vector<TpBrowser*> browsers = OpenBrowsers();
    ASSERT_EQ(browsers.size(), 3U);
    std::set<std::string> paths;
    for (const TpBrowser* open : browsers) {
        paths.insert(open->ArchivePath());
    }
    EXPECT_EQ(paths, (std::set<std::string>{WriteFourEntries().string(), second.string(),
                                            third.string()}));
    // Nothing was unpacked by the drop.
    EXPECT_EQ(window_->pReport->RowCount(), 0U);
}

TEST_F(GuiBrowser, HeadersSortStablyAndAgainForDescendingAndTheSelectionStays) {
    // Sizes: 20, 14, 20, 20 (each path and "!").
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    const std::string unknown =
        UnknownEntryName(TestHashLibrary().Hash(HashedText("secret/unlisted.bin")));
    Select(*browser, {1, 3});
    ClickHeader(*browser, 4); // Size
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{"data/menu.xml", "data/cars/car02.dds", unknown,
                                        "data/cars/car01.dds"}));
    EXPECT_EQ(SelectedNames(*browser),
              (std::vector<std::string>{"data/menu.xml", "data/cars/car01.dds"}));
    ClickHeader(*browser, 4);
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{"data/cars/car02.dds", unknown, "data/cars/car01.dds",
                                        "data/menu.xml"}));
    ClickHeader(*browser, 0); // Name
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{unknown, "data/cars/car01.dds", "data/cars/car02.dds",
                                        "data/menu.xml"}));
    EXPECT_EQ(SelectedNames(*browser),
              (std::vector<std::string>{"data/cars/car01.dds", "data/menu.xml"}));
    EXPECT_EQ(browser->pStatus->GetStatusText(2).utf8_string(), "2 selected, 34 bytes");
}

TEST_F(GuiBrowser, TheFilterNarrowsAsItIsTypedAndTheSelectionSurvivesIt) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    const std::string unknown =
        UnknownEntryName(TestHashLibrary().Hash(HashedText("secret/unlisted.bin")));
    Select(*browser, {0, 1});
    const struct {
        const char* Text;
        bool IgnoreCase;
        std::vector<std::string> Shown;
        const char* Counts;
    } cases[] = {
        {"car", false, {"data/cars/car02.dds", "data/cars/car01.dds"}, "2 of 4 entries, 40 bytes"},
        {"CAR", false, {}, "0 of 4 entries, 0 bytes"},
        {"CAR", true, {"data/cars/car02.dds", "data/cars/car01.dds"}, "2 of 4 entries, 40 bytes"},
        {"data/*.xml", false, {"data/menu.xml"}, "1 of 4 entries, 14 bytes"},
        {"**/car0?.dds",
         false,
         {"data/cars/car02.dds", "data/cars/car01.dds"},
         "2 of 4 entries, 40 bytes"},
        {"",
         false,
         {"data/cars/car02.dds", "data/menu.xml", unknown, "data/cars/car01.dds"},
         "4 of 4 entries, 74 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Toggle(browser->pIgnoreCase, c.IgnoreCase);
        TypeFilter(*browser, c.Text);
        EXPECT_EQ(ShownNames(*browser), c.Shown);
        EXPECT_EQ(browser->pShown->GetLabel().utf8_string(), c.Counts);
        EXPECT_EQ(browser->pFilterNote->GetLabel().utf8_string(), "");
    }
    // Every filter on the way kept the two rows selected, shown or not.
    EXPECT_EQ(SelectedNames(*browser),
              (std::vector<std::string>{"data/cars/car02.dds", "data/menu.xml"}));

    Toggle(browser->pUnknownOnly, true);
    EXPECT_EQ(ShownNames(*browser), (std::vector<std::string>{unknown}));
    Toggle(browser->pUnknownOnly, false);
    Choose(browser->pType, "DDS");
    EXPECT_TRUE(ShownNames(*browser).empty()) << "named entries have no sniffed type";
    Choose(browser->pType, "Any type");
    EXPECT_EQ(ShownNames(*browser).size(), 4U);
}

TEST_F(GuiBrowser, APatternThatCannotBeReadSaysSoBesideTheBoxWithoutABox) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    std::vector<ShownBox> boxes;
    // Any box shown would be answered and kept; none may be.
    const std::string tooLong = "data/" + std::string(5000, '*');
    wxTEST_DIALOG(TypeFilter(*browser, tooLong), ExpectBox(boxes).Optional());
    EXPECT_TRUE(boxes.empty());
    const std::string note = browser->pFilterNote->GetLabel().utf8_string();
    EXPECT_NE(note.find("5005 bytes long"), std::string::npos) << note;
    EXPECT_TRUE(browser->pFilterNote->IsShown());
    EXPECT_TRUE(ShownNames(*browser).empty());
    EXPECT_EQ(browser->pShown->GetLabel().utf8_string(), "0 of 4 entries, 0 bytes");
    TypeFilter(*browser, "data/[abc]*");
    EXPECT_EQ(browser->pFilterNote->GetLabel().utf8_string(), "");
}

TEST_F(GuiBrowser, UnpackSelectedWritesOnlyTheSelectedEntriesBelowTheChosenFolder) {
    const fs::path archive = WriteFourEntries();
    TpBrowser* browser = BrowseOne(archive);
    ASSERT_NE(browser, nullptr);
    const fs::path out = folder_.Root() / "out";
    fs::create_directories(out);
    browser->ChosenFolder = [out] { return wxString::FromUTF8(out.string()); };
    Select(*browser, {1, 3});
    std::vector<ShownBox> boxes;
    wxTEST_DIALOG(Menu(*browser, browser->UnpackSelected1), ExpectFolderDialog(wxID_OK),
                  ExpectBox(boxes));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, "XPAC Archive Successfully Unpacked.");
    EXPECT_EQ(TreeOf(out), (std::set<std::string>{"four", "four/data", "four/data/menu.xml",
                                                  "four/data/cars", "four/data/cars/car01.dds"}));
    EXPECT_EQ(ReadFile(out / "four/data/cars/car01.dds"), "data/cars/car01.dds!");
    EXPECT_FALSE(browser->Unpacking());

    // Unpack Folder takes the chosen folder and everything below it.
    const fs::path second = folder_.Root() / "second";
    fs::create_directories(second);
    browser->ChosenFolder = [second] { return wxString::FromUTF8(second.string()); };
    ChooseFolder(*browser, "data/cars");
    boxes.clear();
    wxTEST_DIALOG(Menu(*browser, browser->UnpackFolder1), ExpectFolderDialog(wxID_OK),
                  ExpectBox(boxes));
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(TreeOf(second),
              (std::set<std::string>{"four", "four/data", "four/data/cars",
                                     "four/data/cars/car01.dds", "four/data/cars/car02.dds"}));
    // A cancelled folder dialog writes nothing.
    const fs::path third = folder_.Root() / "third";
    fs::create_directories(third);
    browser->ChosenFolder = [third] { return wxString::FromUTF8(third.string()); };
    wxTEST_DIALOG(Menu(*browser, browser->UnpackFolder1), ExpectFolderDialog(wxID_CANCEL));
    EXPECT_TRUE(fs::is_empty(third));
}

TEST_F(GuiBrowser, StopEndsTheUnpackKeepingTheFilesWrittenAndReportsNoSuccess) {
#ifdef _WIN32
    // Under Wine the run ends before the Stop click is served; the cause is still open.
    GTEST_SKIP() << "stopping the browser's unpack is not yet checked under Wine";
#endif
    std::vector<std::string> paths;
    std::string list;
    for (int i = 0; i < 3000; ++i) {
        paths.push_back("many/file" + std::to_string(i) + ".txt");
        list += paths.back() + "\n";
    }
    folder_.WriteList(list);
    wxCommandEvent reload(wxEVT_MENU, window_->ReloadBase1->GetId());
    window_->ReloadBase1Click(reload);
    TpBrowser* browser = BrowseOne(folder_.WriteArchive("many.xpac", paths));
    ASSERT_NE(browser, nullptr);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Stop");
        const fs::path out = folder_.Root() / (byEscape ? "escaped" : "stopped");
        fs::create_directories(out);
        browser->ChosenFolder = [out] { return wxString::FromUTF8(out.string()); };
        // Stop is clicked, or Esc pressed, once the status says the first entries are written,
        // while the run lets events run.
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const std::string status = browser->pStatus->GetStatusText(1).utf8_string();
            if (status.starts_with("Unpacking ") && !status.starts_with("Unpacking 0 ") &&
                browser->pStop->IsShown()) {
                watch.Stop();
                if (byEscape) {
                    wxKeyEvent escape(wxEVT_CHAR_HOOK);
                    escape.m_keyCode = WXK_ESCAPE;
                    escape.SetEventObject(browser->pEntries);
                    browser->pEntries->ProcessWindowEvent(escape);
                } else {
                    wxCommandEvent click(wxEVT_BUTTON, browser->pStop->GetId());
                    click.SetEventObject(browser->pStop);
                    browser->pStop->ProcessWindowEvent(click);
                }
            }
        });
        watch.Start(2);
        browser->pEntries->SelectAllShown();
        std::vector<ShownBox> boxes;
        wxTEST_DIALOG(Menu(*browser, browser->UnpackSelected1), ExpectFolderDialog(wxID_OK),
                      ExpectBox(boxes).Optional());
        EXPECT_TRUE(boxes.empty()) << boxes.front().Message;
        std::size_t written = 0;
        for (const auto& item : fs::recursive_directory_iterator(out)) {
            if (item.is_regular_file()) {
                ++written;
                // Complete files only, under their own names.
                const std::string name = item.path().filename().string();
                EXPECT_TRUE(name.starts_with("file") && name.ends_with(".txt")) << name;
                EXPECT_EQ(ReadFile(item.path()), "many/" + name + "!");
            }
        }
        ASSERT_GT(written, 0U);
        ASSERT_LT(written, paths.size());
        const std::string stopped = StoppedText(static_cast<std::uint32_t>(written), 3000);
        EXPECT_EQ(stopped, "Stopped after " + std::to_string(written) + " of 3000 entries");
        EXPECT_TRUE(browser->GetTitle().utf8_string().ends_with(stopped)) << browser->GetTitle();
        EXPECT_EQ(browser->pStatus->GetStatusText(1).utf8_string(), stopped);
        EXPECT_FALSE(browser->pStop->IsShown());
        EXPECT_FALSE(window_->Working());
    }
}

TEST_F(GuiBrowser, CopyAndShowHashHandTheSelectedRowsOn) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    Select(*browser, {1, 3});
    Menu(*browser, browser->CopyName1);
    EXPECT_EQ(ClipboardText(), "data/menu.xml\ndata/cars/car01.dds\n");
    Menu(*browser, browser->CopyHash1);
    EXPECT_EQ(ClipboardText(),
              HexText8(TestHashLibrary().Hash(HashedText("data/menu.xml"))) + "\n" +
                  HexText8(TestHashLibrary().Hash(HashedText("data/cars/car01.dds"))) + "\n");
    Select(*browser, {3});
    Menu(*browser, browser->ShowHash1);
    EXPECT_EQ(window_->pHashString->GetValue().utf8_string(), "data/cars/car01.dds");
    EXPECT_EQ(window_->pStrHash->GetValue().utf8_string(),
              HexText8(TestHashLibrary().Hash(HashedText("data/cars/car01.dds"))));
    // Without a selection the row actions are greyed.
    Select(*browser, {});
    wxTheApp->ProcessPendingEvents();
    browser->pEntries->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    wxListEvent none(wxEVT_LIST_ITEM_DESELECTED, browser->pEntries->GetId());
    browser->pEntries->ProcessWindowEvent(none);
    EXPECT_FALSE(browser->UnpackSelected1->IsEnabled());
    EXPECT_FALSE(browser->CopyName1->IsEnabled());
}

TEST_F(GuiBrowser, CopyRowsGivesTheSelectedRowsAsTheListingsTsv) {
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    Select(*browser, {1, 3});
    Menu(*browser, browser->CopyRows1);
    const std::string text = ClipboardText();
    // The heading, then one line a row in the order shown, its fields between tabs.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }();
    ASSERT_EQ(lines.size(), 3U) << text;
    EXPECT_NE(lines[0].find('\t'), std::string::npos);
    EXPECT_NE(lines[1].find("data/menu.xml"), std::string::npos);
    EXPECT_NE(lines[2].find("data/cars/car01.dds"), std::string::npos);
    EXPECT_NE(lines[1].find('\t'), std::string::npos);
}

TEST_F(GuiBrowser, CompareWithMarksTheAddedAndChangedRowsAndFiltersToThem) {
    const fs::path older = folder_.WriteArchive("older.xpac", {"data/menu.xml"});
    TpBrowser* browser = BrowseOne(WriteFourEntries());
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->pChangedOnly->IsEnabled());
    browser->ChosenComparison = [older] { return wxString::FromUTF8(older.string()); };
    ShownFileDialog dialog;
    std::vector<ShownBox> boxes;
    wxTEST_DIALOG(Menu(*browser, browser->CompareWith1), ExpectOpenDialog(wxID_OK, dialog),
                  ExpectBox(boxes).Optional());
    EXPECT_TRUE(boxes.empty()) << boxes.front().Message;
    ASSERT_TRUE(browser->pChangedOnly->IsEnabled());
    EXPECT_NE(browser->pChangedOnly->GetLabel().utf8_string().find("3 added, 0 changed"),
              std::string::npos)
        << browser->pChangedOnly->GetLabel();
    Toggle(browser->pChangedOnly, true);
    EXPECT_EQ(ShownNames(*browser),
              (std::vector<std::string>{
                  "data/cars/car02.dds",
                  UnknownEntryName(TestHashLibrary().Hash(HashedText("secret/unlisted.bin"))),
                  "data/cars/car01.dds"}));
    Toggle(browser->pChangedOnly, false);
    EXPECT_EQ(ShownNames(*browser).size(), 4U);
}

TEST_F(GuiBrowser, FindNamesSearchesTheBrowsedArchiveInTheMainWindowsDialog) {
    const fs::path archive = WriteFourEntries();
    TpBrowser* browser = BrowseOne(archive);
    ASSERT_NE(browser, nullptr);
    // No run came before: the main window's own Find Names has no archive to search.
    EXPECT_FALSE(window_->FindNames1->IsEnabled());
    wxTEST_DIALOG(Menu(*browser, browser->FindNames1),
                  wxExpectDismissableModal<TpFindNames>(wxID_CANCEL).Describe("Find Names"));
    EXPECT_FALSE(window_->Working());
    EXPECT_EQ(OpenBrowsers().size(), 1U);
}

TEST(BrowseOption, ReadsTheArchivesToBrowseOnlyAfterTheOptionFirst) {
    const struct {
        std::vector<std::string> Arguments;
        std::vector<std::string> Unpacked;
        std::vector<std::string> Browsed;
    } cases[] = {
        {{}, {}, {}},
        {{"a.xpac"}, {"a.xpac"}, {}},
        {{"--browse", "a.xpac", "b.xpac"}, {}, {"a.xpac", "b.xpac"}},
        {{"--browse"}, {}, {}},
        // "Open with" of a file of that name, and the option anywhere but first: archives.
        {{"a.xpac", "--browse"}, {"a.xpac", "--browse"}, {}},
        {{"./--browse"}, {"./--browse"}, {}},
    };
    for (const auto& c : cases) {
        const GivenArchives given = ReadBrowseOption(c.Arguments);
        EXPECT_EQ(given.Unpacked, c.Unpacked);
        EXPECT_EQ(given.Browsed, c.Browsed);
    }
}

TEST_F(GuiBrowser, TheProgramStartedToBrowseOpensABrowserAndUnpacksNothing) {
    const fs::path archive = WriteFourEntries();
    std::vector<ShownBox> boxes;
    TpMain* started = nullptr;
    wxTEST_DIALOG(started = StartProgram(folder_.FolderText(), GRITWHEEL_HASH_LIBRARY, {},
                                         {archive.string()}),
                  ExpectBox(boxes).Optional());
    ASSERT_NE(started, nullptr);
    wxTheApp->ProcessPendingEvents();
    const std::vector<TpBrowser*> browsers = OpenBrowsers();
    ASSERT_EQ(browsers.size(), 1U);
    EXPECT_EQ(browsers[0]->ArchivePath(), archive.string());
    EXPECT_EQ(started->pReport->RowCount(), 0U);
    CloseWindow(started);
    EXPECT_TRUE(OpenBrowsers().empty());
}

} // namespace
} // namespace gritwheel::test
