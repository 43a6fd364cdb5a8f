// How the main window looks and is walked on every port, wxMSW's defaults included.
#include "GuiFixtures.h"
#include "app/TpReport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace gritwheel::test {
namespace {

// What the display shows at a point of the window's client area, read back from the screen.
wxColour ShownColour(wxWindow& window, const wxPoint& clientPoint) {
    window.Raise();
    window.Refresh();
    window.Update();
    for (int turn = 0; turn < 10; ++turn) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    const wxPoint onScreen = window.ClientToScreen(clientPoint);
    wxBitmap picture(1, 1, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, 1, 1, &screen, onScreen.x, onScreen.y);
    }
    const wxImage image = picture.ConvertToImage();
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

TEST(GuiFormLook, MainWindowHasTheFaceColourAroundItsControls) {
    ProgramFolderFixture folder;
    folder.WriteList("a\n");
    std::vector<ShownBox> boxes;
    TpMain* window = StartWindow(folder, boxes);
    ASSERT_NE(window, nullptr);
#ifdef __WXMSW__
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
#else
    // Other ports paint a frame in their theme's colour already.
    const wxColour face = window->GetDefaultAttributes().colBg;
#endif
    // The margins left of and between the two edits, and between the edits and the report.
    for (const wxPoint point : {wxPoint(3, 3), wxPoint(572, 12), wxPoint(300, 33)}) {
        EXPECT_EQ(ShownColour(*window, window->FromDIP(point)).GetAsString(wxC2S_HTML_SYNTAX),
                  face.GetAsString(wxC2S_HTML_SYNTAX))
            << point.x << ", " << point.y;
    }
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
