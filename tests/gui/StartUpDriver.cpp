// Starts the desktop program as its main does, beside this driver, and answers the one error
// box it may show. Prints "box MESSAGE" for the box, then "window shown" or "window none".
// For the start-up tests that take things away from the program's surroundings.
#include "TestingHook.h"
#include "app/StartUp.h"
#include "app/uMain.h"

#include <cstdio>
#include <wx/app.h>
#include <wx/init.h>

namespace {

class PrintBox : public wxExpectModalBase<wxMessageDialog, PrintBox> {
protected:
    int OnInvoked(wxMessageDialog* box) const override {
        std::printf("box %s\n", box->GetMessage().utf8_string().c_str());
        return wxID_OK;
    }
};

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "startup_driver: no display\n");
        return 1;
    }
    TpMain* window = nullptr;
    { wxTEST_DIALOG(window = gritwheel::StartProgramBesideItself(), PrintBox().Optional()); }
    std::printf("window %s\n", window != nullptr && window->IsShown() ? "shown" : "none");
    delete window;
    wxEntryCleanup();
    return 0;
}
