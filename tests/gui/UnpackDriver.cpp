// Unpacks one archive in the desktop program's window as File > Open does, with the path given
// instead of chosen and the closing box answered, then ends. For timing the window against the
// command-line companion. Usage: gui_unpack_driver PROGRAM_FOLDER ARCHIVE
#include "DriverWindow.h"
#include "app/TpReport.h"
#include "app/uMain.h"

#include <cstdio>
#include <string>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    TpMain* window =
        gritwheel::test::StartAndUnpack(argc, argv, 3, "gui_unpack_driver PROGRAM_FOLDER ARCHIVE");
    if (window == nullptr) {
        return 1;
    }
    const std::size_t rows = window->pReport->RowCount();
    const wxString caption = window->GetTitle();
    delete window;
    wxEntryCleanup();
    std::printf("%zu rows; %s\n", rows, caption.utf8_str().data());
    return 0;
}
