#include "GuiFixtures.h"
#include "app/TpReport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace gritwheel::test {
namespace {

// Moves the keyboard focus and lets the toolkit deliver the focus events, as a click would.
void FocusOn(wxWindow* window) {
    window->SetFocus();
    for (int turn = 0; turn < 50; ++turn) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

// The row the list draws as selected.
long FirstSelected(const TpReport& report) {
    return report.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool HoldsFocus(const wxWindow* window) {
    for (const wxWindow* focus = wxWindow::FindFocus(); focus != nullptr;
         focus = focus->GetParent()) {
        if (focus == window) {
            return true;
        }
    }
    return false;
}

class GuiReportView : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList("data/a.txt\ndata/b.txt\ndata/c.txt\nlast\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
        const auto archive =
            folder_.WriteArchive("three.xpac", {"data/a.txt", "data/b.txt", "data/c.txt"});
        OpenArchive(*window_, archive.string(), boxes_);
        report_ = window_->pReport;
        ASSERT_EQ(report_->GetItemCount(), 3);
    }
    void TearDown() override { CloseWindow(window_); }

    void Select(long row) {
        report_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
    TpReport* report_ = nullptr;
};

TEST_F(GuiReportView, SelectionIsHiddenWithoutTheFocusAndBackWithIt) {
    FocusOn(report_);
    ASSERT_TRUE(HoldsFocus(report_));
    Select(1);
    EXPECT_EQ(FirstSelected(*report_), 1);

    FocusOn(window_->pHashString);
    ASSERT_FALSE(HoldsFocus(report_));
    // Nothing is drawn as selected, yet the program still knows the row.
    EXPECT_EQ(report_->GetSelectedItemCount(), 0);
    EXPECT_EQ(report_->SelectedRow(), 1);

    FocusOn(report_);
    ASSERT_TRUE(HoldsFocus(report_));
    EXPECT_EQ(report_->GetSelectedItemCount(), 1);
    EXPECT_EQ(FirstSelected(*report_), 1);
    EXPECT_EQ(report_->SelectedRow(), 1);

    // Round and round: the same row each time.
    FocusOn(window_->pStrHash);
    EXPECT_EQ(report_->GetSelectedItemCount(), 0);
    FocusOn(report_);
    EXPECT_EQ(FirstSelected(*report_), 1);
}

// A click of the mouse on a row, through the display as a user's hand gives it.
void ClickRow(TpReport& report, long row) {
    wxRect place;
    ASSERT_TRUE(report.GetItemRect(row, place));
    wxUIActionSimulator mouse;
    mouse.MouseMove(report.ClientToScreen(wxPoint(place.x + 40, place.y + place.height / 2)));
    wxTheApp->Yield(true);
    mouse.MouseClick();
    for (int turn = 0; turn < 50; ++turn) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

TEST_F(GuiReportView, OneClickOnAnotherRowSelectsItWhateverHadTheFocus) {
#ifdef __WXMSW__
    GTEST_SKIP() << "under Wine on a virtual display the simulated mouse selects no row at all";
#endif
    // Each row clicks a row of its own: two clicks on one place would make a double click.
    struct Row {
        const char* Label;
        bool FocusElsewhere;
        long Clicked;
    };
    for (const Row row : {Row{"focus in the view", false, 2}, Row{"focus elsewhere", true, 1}}) {
        FocusOn(report_);
        Select(0);
        if (row.FocusElsewhere) {
            FocusOn(window_->pHashString);
            ASSERT_FALSE(HoldsFocus(report_));
        }
        ClickRow(*report_, row.Clicked);
        EXPECT_TRUE(HoldsFocus(report_)) << row.Label;
        EXPECT_EQ(report_->SelectedRow(), row.Clicked) << row.Label;
        EXPECT_EQ(FirstSelected(*report_), row.Clicked) << row.Label;
        EXPECT_EQ(report_->GetSelectedItemCount(), 1) << row.Label;
    }
}

TEST_F(GuiReportView, EveryRowHasRoomForItsTextAboveTheGridLine) {
    const int line = report_->GetCharHeight();
    for (long row = 0; row < report_->GetItemCount(); ++row) {
        wxRect place;
        ASSERT_TRUE(report_->GetItemRect(row, place));
        // The grid line takes the row's last pixel; the text's lowest one, an underscore, must
        // lie above it.
        EXPECT_GE(place.height, line + 2) << "row " << row << ": font line " << line;
    }
}

TEST_F(GuiReportView, NoSelectionStaysNoSelection) {
    FocusOn(report_);
    FocusOn(window_->pHashString);
    EXPECT_EQ(report_->SelectedRow(), -1);
    FocusOn(report_);
    EXPECT_EQ(report_->GetSelectedItemCount(), 0);
    EXPECT_EQ(report_->SelectedRow(), -1);
}

TEST_F(GuiReportView, ANewRunForgetsTheHiddenRow) {
    FocusOn(report_);
    Select(2);
    FocusOn(window_->pHashString);
    const auto archive = folder_.WriteArchive("one.xpac", {"data/a.txt"});
    OpenArchive(*window_, archive.string(), boxes_);
    ASSERT_EQ(report_->GetItemCount(), 1);
    EXPECT_EQ(report_->SelectedRow(), -1);
    FocusOn(report_);
    EXPECT_EQ(report_->GetSelectedItemCount(), 0);
}

} // namespace
} // namespace gritwheel::test
