#pragma once

#include "TestingHook.h"
#include "app/StartUp.h"
#include "app/uMain.h"

#include <cstdio>
#include <string>
#include <wx/app.h>
#include <wx/init.h>

namespace gritwheel::test {

// For the helper programs that drive the window outside the tests: starts wx and the program
// on PROGRAM_FOLDER (argv[1]) and unpacks ARCHIVE (argv[2]) as File > Open does, with the path
// given instead of chosen and the closing box answered. Null when that cannot start.
inline TpMain* StartAndUnpack(int argc, char** argv, int expectedArguments, const char* usage) {
    if (argc != expectedArguments) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return nullptr;
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return nullptr;
    }
    const std::string folder = argv[1];
#ifdef _WIN32
    TpMain* window = StartProgram(folder, folder + "GritwheelLib.dll");
#else
    TpMain* window = StartProgram(folder, folder + "libGritwheelLib.so");
#endif
    if (window == nullptr) {
        return nullptr;
    }
    const wxString archive = wxString::FromUTF8(argv[2]);
    window->ChosenPath = [archive] { return archive; };
    wxCommandEvent open(wxEVT_MENU, window->Open1->GetId());
    {
        wxTEST_DIALOG(window->Open1Click(open), wxExpectModal<wxFileDialog>(archive),
                      wxExpectModal<wxMessageDialog>(wxID_OK));
    }
    return window;
}

} // namespace gritwheel::test
