// Unpacks one archive in the desktop program's window as File > Open does, with the path given
// instead of chosen and the closing box answered, then ends. For timing the window against the
// command-line companion. Usage: gui_unpack_driver PROGRAM_FOLDER ARCHIVE
#include "TestingHook.h"
#include "app/StartUp.h"
#include "app/TpReport.h"
#include "app/uMain.h"

#include <cstdio>
#include <string>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gui_unpack_driver PROGRAM_FOLDER ARCHIVE\n");
        return 2;
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "gui_unpack_driver: no display\n");
        return 1;
    }
    const std::string folder = argv[1];
    TpMain* window = gritwheel::StartProgram(folder, folder + "libGritwheelLib.so");
    if (window == nullptr) {
        return 1;
    }
    const wxString archive = wxString::FromUTF8(argv[2]);
    window->ChosenPath = [archive] { return archive; };
    wxString closingBox;
    wxCommandEvent open(wxEVT_MENU, window->Open1->GetId());
    {
        wxTEST_DIALOG(window->Open1Click(open), wxExpectModal<wxFileDialog>(archive),
                      wxExpectModal<wxMessageDialog>(wxID_OK));
    }
    const std::size_t rows = window->pReport->RowCount();
    const wxString caption = window->GetTitle();
    delete window;
    wxEntryCleanup();
    std::printf("%zu rows; %s\n", rows, caption.utf8_str().data());
    return 0;
}
