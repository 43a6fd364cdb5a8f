// Starts the desktop program on PROGRAM_FOLDER with the hash library LIBRARY and prints where
// its main window was placed, "window X Y WIDTH HEIGHT", its client size at 96 dots per inch
// "client WIDTH HEIGHT" and "report bottom Y bar top Y"; with SCREEN_PNG it also saves the whole
// screen there. For the placement tests, which give it a screen of their own size. Usage:
// placement_driver PROGRAM_FOLDER LIBRARY [SCREEN_PNG]
#include "app/StartUp.h"
#include "app/TpBar.h"
#include "app/TpReport.h"
#include "app/uMain.h"

#include <cstdio>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/init.h>

namespace {

void Settle() {
    for (int turn = 0; turn < 20; ++turn) {
        wxTheApp->Yield(true);
        wxMilliSleep(25);
    }
}

bool SaveScreen(const wxString& path) {
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap picture(size);
    wxMemoryDC memory(picture);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: placement_driver PROGRAM_FOLDER LIBRARY [SCREEN_PNG]\n");
        return 2;
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "placement_driver: no display\n");
        return 1;
    }
    TpMain* window = gritwheel::StartProgram(argv[1], argv[2]);
    if (window == nullptr) {
        return 1;
    }
    Settle();
    const wxRect place = window->GetRect();
    std::printf("window %d %d %d %d\n", place.x, place.y, place.width, place.height);
    const wxSize client = window->ToDIP(window->GetClientSize());
    std::printf("client %d %d\n", client.x, client.y);
    // Where the report ends and the status bar begins, both in the window's own coordinates.
    const wxRect report = window->pReport->GetRect();
    const wxPoint bar = window->ScreenToClient(window->pBar->GetScreenPosition());
    std::printf("report bottom %d bar top %d\n", report.GetBottom(), bar.y);
    bool ok = true;
    if (argc == 4) {
        ok = SaveScreen(wxString::FromUTF8(argv[3]));
    }
    delete window;
    wxEntryCleanup();
    return ok ? 0 : 1;
}
