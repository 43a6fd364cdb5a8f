#include "app/StartUp.h"

#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "app/TpBar.h"
#include "app/TpReport.h"
#include "app/uAbout.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    const std::string listPath = ListFilePathIn(folder.FolderText());
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_EQ(boxes[0].Message.rfind("Cannot open file \"" + listPath + "\". ", 0), 0U)
        << boxes[0].Message;
    EXPECT_EQ(boxes[0].Message.back(), '.');
    EXPECT_NE(boxes[0].Message.substr(boxes[0].Message.size() - 2), "..");
    EXPECT_FALSE(boxes[0].MainWindowShown);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(PanelText(*window, 0), "");
    EXPECT_EQ(PanelText(*window, 1), "");
    EXPECT_EQ(PanelText(*window, 2), kVersionText);
    CloseWindow(window);
}

TEST(GuiStartUp, ListTooLargeForMemoryShowsOutOfMemoryThenTheWindow) {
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
    TpMain* window = reinterpret_cast<TpMain*>(1);
    wxTEST_DIALOG(window = StartProgram(folder.FolderText(), libraryPath), ExpectBox(boxes));
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_NE(boxes[0].Message.find(libraryPath), std::string::npos) << boxes[0].Message;
    // The loader's reason follows the path.
    EXPECT_GT(boxes[0].Message.size(), boxes[0].Message.find(libraryPath) + libraryPath.size());
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST(GuiStartUp, UnfoundProgramFolderSaysWhyAndMakesNoWindow) {
    std::vector<ShownBox> boxes;
    TpMain* window = reinterpret_cast<TpMain*>(1);
    wxTEST_DIALOG(window = StartProgramAt([&]() -> ProgramPlace {
                      // As the folder finder fails where there is no /proc.
                      throw FileError("Cannot find the program's own folder. " +
                                      SystemReason(ENOENT));
                  }),
                  ExpectBox(boxes));
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
    EXPECT_EQ(boxes[0].Message,
              "Cannot find the program's own folder. " + SystemReason(ENOENT) + ".");
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

// A program's path as the system's shell takes it as a command.
std::string ShellQuoted(const std::string& path) {
#ifdef _WIN32
    return "\"" + path + "\"";
#else
    return "'" + path + "'";
#endif
}

// What the start-up driver printed, run through the shell.
std::string RunDriver(const std::string& command) {
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string text;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), output) != nullptr) {
        text += buffer.data();
    }
    EXPECT_EQ(pclose(output), 0) << text;
    return text;
}

TEST(GuiStartUp, WithoutProcTheRealStartUpSaysWhyAndMakesNoWindow) {
    // A mount namespace of its own, whose /proc is empty: the running program cannot read where
    // it is. Making one needs a right that not every machine grants.
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: Windows gives a program its own path without /proc";
#endif
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    const std::string text = RunDriver("unshare -m sh -c 'mount -t tmpfs none /proc && exec \"" +
                                       std::string(GRITWHEEL_STARTUP_DRIVER) + "\"' 2>&1");
    EXPECT_EQ(text, "box Cannot find the program's own folder. " + SystemReason(ENOENT) +
                        ".\nwindow none\n");
}

TEST(GuiStartUp, TheRealStartUpBesideAListTooLargeForMemoryShowsTheWindowAfterTheBox) {
    SKIP_UNLESS_FAILED_ALLOCATION_THROWS();
    ProgramFolderFixture folder;
    folder.WriteHugeList();
    const std::filesystem::path built = GRITWHEEL_STARTUP_DRIVER;
    const std::filesystem::path driver = folder.Root() / built.filename();
    const std::filesystem::path library = GRITWHEEL_HASH_LIBRARY;
    std::filesystem::copy_file(built, driver);
    std::filesystem::copy_file(library, folder.Root() / library.filename());
    EXPECT_EQ(RunDriver(ShellQuoted(driver.string()) + " 2>&1"),
              "box Out of memory.\nwindow shown\n");
}

TEST(GuiStartUp, ProgramFolderFoundStartsThere) {
    ProgramFolderFixture folder;
    folder.WriteList("a\nb\n");
    std::vector<ShownBox> boxes;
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

    const long style = window->GetWindowStyle();
    EXPECT_TRUE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(window->pBar->GetWindowStyle() & wxSTB_SIZEGRIP);
    EXPECT_EQ(window->GetClientSize(), window->FromDIP(wxSize(673, 443)));
    EXPECT_GE(window->GetPosition().x, 0);
    EXPECT_GE(window->GetPosition().y, 0);

    ASSERT_EQ(window->pBar->GetFieldsCount(), 3);
    EXPECT_EQ(window->pBar->GetStatusWidth(0), window->FromDIP(150));
    EXPECT_EQ(window->pBar->GetStatusWidth(1), window->FromDIP(400));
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
        EXPECT_EQ(item.Item->GetAccel(), nullptr) << item.Label;
    }
    EXPECT_TRUE(window->N1->IsSeparator());
    EXPECT_EQ(window->pMenu->GetMenuLabel(0), "&File");
    EXPECT_EQ(window->pMenu->GetMenuLabel(1), "&Tools");
    EXPECT_EQ(window->pMenu->GetMenuLabel(2), "&Help");

    const char* const captions[] = {"Hash / FileName", "Offset", "ZSize", "Size"};
    const int widths[] = {395, 80, 80, 80};
    ASSERT_EQ(window->pReport->GetColumnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        wxListItem header;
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
    std::vector<wxWindow*> order;
    for (wxWindow* child : children) {
        if (child == window->pHashString || child == window->pStrHash || child == window->pReport) {
            order.push_back(child);
        }
    }
    EXPECT_EQ(order,
              (std::vector<wxWindow*>{window->pHashString, window->pStrHash, window->pReport}));
    EXPECT_FALSE(window->pStrHash->IsEditable());
    EXPECT_TRUE(window->pStrHash->AcceptsFocusFromKeyboard());
    EXPECT_EQ(window->pHashString->GetValue(), "");
    EXPECT_EQ(window->pStrHash->GetValue(), "");

    // Every text fits its control.
    EXPECT_LE(window->pBar->GetTextExtent(kVersionText).x,
              window->pBar->GetSize().x - window->FromDIP(150 + 400));
    for (wxWindow* edit :
         {static_cast<wxWindow*>(window->pHashString), static_cast<wxWindow*>(window->pStrHash)}) {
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
    EXPECT_TRUE(wxPendingDelete.Member(window));
    CloseWindow(window);
}

} // namespace
} // namespace gritwheel::test
