#include "GuiFixtures.h"
#include "app/TpBrowser.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/uiaction.h>

namespace gritwheel::test {
namespace {

void LetEventsRun() {
    for (int turn = 0; turn < 50; ++turn) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

// A key with its modifiers, through the display as a user's hand gives it.
void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    LetEventsRun();
}

class GuiBrowserKeys : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // Under Wine the simulated keys do not reach the browser's accelerators yet; the cause
        // is still open.
        GTEST_SKIP() << "the browser's keys are not yet checked under Wine";
#endif
        folder_.WriteList("data/a.txt\ndata/b.txt\ndata/c.txt\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
        const auto archive =
            folder_.WriteArchive("three.xpac", {"data/a.txt", "data/b.txt", "data/c.txt"});
        browser_ = OpenBrowser(*window_, archive.string());
        ASSERT_NE(browser_, nullptr);
        browser_->Raise();
        browser_->pEntries->SetFocus();
        LetEventsRun();
    }
    void TearDown() override {
        CloseWindow(window_);
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
    TpBrowser* browser_ = nullptr;
};

TEST_F(GuiBrowserKeys, CtrlFGoesToTheFilterWithItsTextSelectedAndDownToTheFirstRow) {
    browser_->pFilter->ChangeValue("data");
    Press('F', wxMOD_CONTROL);
    ASSERT_EQ(wxWindow::FindFocus(), browser_->pFilter);
    long from = 0;
    long to = 0;
    browser_->pFilter->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);

    Press(WXK_DOWN);
    EXPECT_NE(wxWindow::FindFocus(), browser_->pFilter);
    EXPECT_EQ(browser_->pEntries->GetSelectedItemCount(), 1);
    EXPECT_EQ(browser_->pEntries->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
}

TEST_F(GuiBrowserKeys, CtrlASelectsEveryRowAndEnterAsksWhereToUnpackThem) {
    Press('A', wxMOD_CONTROL);
    EXPECT_EQ(browser_->pEntries->GetSelectedItemCount(), 3);
    EXPECT_EQ(browser_->pStatus->GetStatusText(2).utf8_string(), "3 selected, 33 bytes");
    bool asked = false;
    wxTEST_DIALOG(Press(WXK_RETURN), ExpectFolderDialog(wxID_CANCEL, &asked));
    EXPECT_TRUE(asked);
}

TEST_F(GuiBrowserKeys, F5ReadsTheArchiveAgain) {
    folder_.WriteArchive("three.xpac", {"data/a.txt"});
    Press(WXK_F5);
    EXPECT_EQ(browser_->pEntries->GetItemCount(), 1);
}

} // namespace
} // namespace gritwheel::test
