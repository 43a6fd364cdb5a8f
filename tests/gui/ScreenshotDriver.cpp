// Starts the desktop program on the build's own folder, unpacks an archive as File > Open does
// and saves the main window and the About box as PNG files, for the pictures in docs/.
// Usage: screenshot_driver PROGRAM_FOLDER ARCHIVE MAIN_PNG ABOUT_PNG
#include "DriverWindow.h"
#include "ScreenPicture.h"
#include "app/TpReport.h"
#include "app/uAbout.h"
#include "app/uMain.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>

namespace {

void Settle() {
    for (int turn = 0; turn < 20; ++turn) {
        wxTheApp->Yield(true);
        wxMilliSleep(25);
    }
}

// Reads the window's pixels back from the display: what the X server shows is what the
// picture holds, title-bar-less as Xvfb has no window manager.
bool SaveWindow(wxWindow* window, const wxString& path) {
    Settle();
    const wxRect rect = window->GetScreenRect();
#ifdef __WXMSW__
    // Under Wine the controls paint a while after the frame; everything is drawn anew first.
    window->Refresh();
    window->Update();
    for (int turn = 0; turn < 4; ++turn) {
        Settle();
    }
    return gritwheel::test::SaveScreenPicture(rect, path);
#else
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"", rect.width,
                         rect.height, rect.x, rect.y, path);
    return std::system(command.utf8_str()) == 0;
#endif
}

} // namespace

int main(int argc, char** argv) {
    TpMain* window = gritwheel::test::StartAndUnpack(
        argc, argv, 5, "screenshot_driver PROGRAM_FOLDER ARCHIVE MAIN_PNG ABOUT_PNG");
    if (window == nullptr) {
        return 1;
    }
    window->pHashString->SetValue("data/menu.xml");
    window->pReport->SetFocus();
    bool ok = SaveWindow(window, wxString::FromUTF8(argv[3]));

    // The box is drawn once its modal loop has run for a while; a timer fires inside that loop.
    wxTimer shot;
    shot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ok = SaveWindow(window->pAbout, wxString::FromUTF8(argv[4])) && ok;
        window->pAbout->EndModal(wxID_OK);
    });
    shot.StartOnce(700);
    wxCommandEvent about(wxEVT_MENU, window->About1->GetId());
    window->About1Click(about);
    delete window;
    wxEntryCleanup();
    return ok ? 0 : 1;
}
