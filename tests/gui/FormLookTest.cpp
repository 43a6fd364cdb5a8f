// How the main window looks and is walked on every port, wxMSW's defaults included.
#include "GuiFixtures.h"
#include "app/TpReport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace gritwheel::test {
namespace {

TEST(GuiFormLook, MainWindowHasTheFaceColourAroundItsControls) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX),
              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).GetAsString(wxC2S_HTML_SYNTAX));
    CloseWindow(window);
}

TEST(GuiFormLook, TabWalksHashStringStrHashReportAndBack) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
    window->pHashString->SetFocus();
    wxTheApp->Yield(true);
    ASSERT_EQ(wxWindow::FindFocus(), window->pHashString);

    struct Step {
        int Direction;
        wxWindow* Reached;
    };
    const Step steps[] = {{wxNavigationKeyEvent::IsForward, window->pStrHash},
                          {wxNavigationKeyEvent::IsForward, window->pReport},
                          {wxNavigationKeyEvent::IsBackward, window->pStrHash},
                          {wxNavigationKeyEvent::IsBackward, window->pHashString}};
    for (const Step& step : steps) {
        wxWindow* from = wxWindow::FindFocus();
        ASSERT_NE(from, nullptr);
        from->Navigate(step.Direction);
        wxTheApp->Yield(true);
        EXPECT_EQ(wxWindow::FindFocus(), step.Reached)
            << "from " << from->GetName() << ", reached "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
    }
    // Still read-only once reached.
    EXPECT_FALSE(window->pStrHash->IsEditable());
    CloseWindow(window);
}

} // namespace
} // namespace gritwheel::test
