/*
 * Tests the About box of a main window started on a temporary program folder. Tests that need the
 * box on screen use ShowAbout, which opens it through the menu handler and runs the given steps
 * inside the modal loop; those steps must close the box, or the handler does not return. The other
 * tests read the controls or call the handlers directly, without showing the box.
 */
#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "app/uAbout.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/generic/stattextg.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace gritwheel::test {
namespace {

class GuiAboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList("a\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
        about_ = window_->pAbout;
        ASSERT_NE(about_, nullptr);
    }
    // gtest calls this even when an assertion has stopped SetUp, so window_ has to start as null.
    void TearDown() override { CloseWindow(window_); }

    // Shows the box through Help > About and runs `whileShown` inside its modal loop.
    void ShowAbout(std::function<void()> whileShown) {
        bool ran = false;
        // The lambda holds itself and `ran` by reference, which works because both outlive the
        // modal loop run by About1Click below.
        std::function<void()> step = [&, whileShown] {
            if (!about_->IsModal()) {
                wxTheApp->CallAfter(step); // the modal loop has not started yet
                return;
            }
            ran = true;
            whileShown();
        };
        // Queued before the click, because About1Click blocks until the box has closed.
        wxTheApp->CallAfter(step);
        wxCommandEvent click(wxEVT_MENU, window_->About1->GetId());
        window_->About1Click(click);
        // Without this, a click that opened no box would skip the checks in whileShown unnoticed.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(about_->IsModal());
        EXPECT_FALSE(about_->IsShown());
    }

    void PressOk() {
        wxCommandEvent press(wxEVT_BUTTON, about_->pBtnOk->GetId());
        press.SetEventObject(about_->pBtnOk);
        // The event is handled at once, not queued, and as a command event it travels up from the
        // button to the dialog if the button leaves it unhandled.
        about_->pBtnOk->GetEventHandler()->ProcessEvent(press);
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
    TpAbout* about_ = nullptr;
};

TEST_F(GuiAboutBox, HoldsTheTitleIconCreditAndAddress) {
    EXPECT_EQ(about_->GetTitle(), "About");
    EXPECT_FALSE(about_->GetWindowStyle() & (wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER));
    EXPECT_EQ(about_->GetClientSize(), about_->FromDIP(wxSize(419, 127)));
    EXPECT_EQ(about_->pAppName->GetLabel(), kAppTitle);
    EXPECT_EQ(about_->pAppName->GetFont().GetPointSize(), 12);
    EXPECT_EQ(about_->pCopyright->GetFont().GetPointSize(), 8);
    EXPECT_FALSE(about_->pCopyright->GetLabel().empty());
    EXPECT_EQ(about_->pWeb->GetLabel(), "Web :");
    EXPECT_EQ(about_->pWebSite->GetForegroundColour(), wxColour(0, 0, 255));
    EXPECT_TRUE(about_->pWebSite->GetCursor().IsOk());
    const wxBitmap icon = about_->pIcon->GetBitmap();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(32, 32));
    EXPECT_EQ(icon.GetDepth(), 32);
    // The address is the README beside the program, as a local file.
    EXPECT_TRUE(about_->Address().StartsWith("file://")) << about_->Address();
    EXPECT_TRUE(about_->Address().EndsWith("/README.md")) << about_->Address();
    // Every label fits the box.
    for (wxWindow* label :
         {static_cast<wxWindow*>(about_->pAppName), static_cast<wxWindow*>(about_->pCopyright),
          static_cast<wxWindow*>(about_->pWebSite)}) {
        EXPECT_LE(label->GetRect().GetRight(), about_->GetClientSize().x) << label->GetName();
        // A control smaller than its best size can cut off its text even while its rectangle lies
        // within the box.
        EXPECT_GE(label->GetSize().x, label->GetBestSize().x) << label->GetName();
        EXPECT_GE(label->GetSize().y, label->GetBestSize().y) << label->GetName();
    }
    EXPECT_LT(about_->pWeb->GetRect().GetRight(), about_->pWebSite->GetRect().GetLeft());
}

TEST_F(GuiAboutBox, OkClosesTheModalBox) {
    bool modalWhileShown = false;
    ShowAbout([&] {
        modalWhileShown = about_->IsModal() && about_->IsShown();
        PressOk();
    });
    EXPECT_TRUE(modalWhileShown);
}

TEST_F(GuiAboutBox, EscapeDoesNothingAndTheCloseButtonActsLikeOk) {
    bool stayedAfterEscape = false;
    ShowAbout([&] {
        // Escape is sent in two ways: as a char hook from the button, which wx passes up to the
        // dialog and which a dialog treats as cancel by default, and as a plain character to the
        // dialog itself.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(about_->pBtnOk);
        about_->pBtnOk->GetEventHandler()->ProcessEvent(escape);
        wxKeyEvent escapeChar(wxEVT_CHAR);
        escapeChar.m_keyCode = WXK_ESCAPE;
        about_->GetEventHandler()->ProcessEvent(escapeChar);
        stayedAfterEscape = about_->IsModal();
        // This has to end the modal loop as OK does, since ShowAbout then checks that the box is
        // neither modal nor shown.
        about_->Close();
    });
    EXPECT_TRUE(stayedAfterEscape);
}

TEST_F(GuiAboutBox, OpensCentredFirstAndWhereItWasLeftLater) {
    wxPoint firstPlace;
    const wxPoint movedTo(20, 30);
    ShowAbout([&] {
        firstPlace = about_->GetPosition();
        about_->Move(movedTo);
        PressOk();
    });
    const wxRect owner = window_->GetRect();
    const wxSize size = about_->GetSize();
    // The tolerance allows for halving an odd difference: 381 / 2 gives 190 in whole numbers.
    EXPECT_NEAR(firstPlace.x, owner.x + (owner.width - size.x) / 2, 1);
    EXPECT_NEAR(firstPlace.y, owner.y + (owner.height - size.y) / 2, 1);

    // Moving the window tells the outcomes apart: a box that moved along with it would be at (60,
    // 70), not (20, 30).
    window_->Move(window_->GetPosition() + wxPoint(40, 40));
    wxPoint secondPlace;
    ShowAbout([&] {
        secondPlace = about_->GetPosition();
        PressOk();
    });
    EXPECT_EQ(secondPlace, movedTo);
}

TEST_F(GuiAboutBox, AddressUnderlinesWhileThePointerIsOverIt) {
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // Calling the handlers directly needs neither a shown box nor a real pointer.
    about_->pWebSiteMouseEnter(enter);
    EXPECT_TRUE(about_->pWebSite->GetFont().GetUnderlined());
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    about_->pWebSiteMouseLeave(leave);
    EXPECT_FALSE(about_->pWebSite->GetFont().GetUnderlined());
}

// Sets an environment variable for the life of the object.
class EnvironmentSetting {
public:
    EnvironmentSetting(const wxString& name, const wxString& value)
        : name_(name), wasSet_(wxGetEnv(name, &old_)) {
        wxSetEnv(name, value);
    }
    ~EnvironmentSetting() {
        // A variable that was absent is removed again, as one set to empty text still counts as
        // set.
        if (wasSet_) {
            wxSetEnv(name_, old_);
        } else {
            wxUnsetEnv(name_);
        }
    }
    // A copy would restore the variable a second time, perhaps over a later setting.
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    wxString name_;
    // Must stay declared before wasSet_: members are initialised in this order, and the
    // initialiser of wasSet_ has wxGetEnv write into old_.
    wxString old_;
    bool wasSet_;
};

TEST_F(GuiAboutBox, AClickOnTheAddressWithoutABrowserShowsNoBox) {
#ifdef __WXMSW__
    GTEST_SKIP() << "the shell of Windows always has a default action to try";
#else
    // No opener on the search path and no desktop's list of applications to ask.
    const testing::TempFolder empty;
    const std::string nowhere = empty.Path().string();
    // The settings are undone before `empty` is destroyed, because they are declared after it.
    const EnvironmentSetting path("PATH", nowhere);
    const EnvironmentSetting dataHome("XDG_DATA_HOME", nowhere);
    const EnvironmentSetting dataDirs("XDG_DATA_DIRS", nowhere);
    const EnvironmentSetting browser("BROWSER", "");
    ShowAbout([&] {
        wxMouseEvent click(wxEVT_LEFT_UP);
        click.SetEventObject(about_->pWebSite);
        about_->pWebSite->GetEventHandler()->ProcessEvent(click);
        // A logged failure would come up as a box here; the unexpected-dialog guard fails it.
        wxLog::FlushActive();
        PressOk();
    });
#endif
}

} // namespace
} // namespace gritwheel::test
