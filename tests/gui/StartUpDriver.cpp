// Starts the desktop program as its main does, beside this driver, and answers the one error
// box it may show. Prints "box MESSAGE" for the box, then "window shown" or "window none".
// For the start-up tests that take things away from the program's surroundings.
//
// Given an archive as its argument, as the program is, it then lets the event loop take its
// first turn, where the program opens it, and prints "run box CAPTION: MESSAGE" for the box the
// run shows, then "caption TEXT" and "rows N".
#include "TestingHook.h"
#include "app/StartUp.h"
#include "app/TpReport.h"
#include "app/uMain.h"

#include <cstdio>
#include <string>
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

class PrintRunBox : public wxExpectModalBase<wxMessageDialog, PrintRunBox> {
protected:
    int OnInvoked(wxMessageDialog* box) const override {
        std::printf("run box %s: %s\n", box->GetCaption().utf8_string().c_str(),
                    box->GetMessage().utf8_string().c_str());
        return wxID_OK;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string archive = gritwheel::TakeArchiveArgument(argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "startup_driver: no display\n");
        return 1;
    }
    TpMain* window = nullptr;
    { wxTEST_DIALOG(window = gritwheel::StartProgramBesideItself(archive), PrintBox().Optional()); }
    std::printf("window %s\n", window != nullptr && window->IsShown() ? "shown" : "none");
    if (window != nullptr && !archive.empty()) {
        { wxTEST_DIALOG(wxTheApp->ProcessPendingEvents(), PrintRunBox().Optional()); }
        std::printf("caption %s\nrows %zu\n", window->GetTitle().utf8_string().c_str(),
                    window->pReport->RowCount());
    }
    delete window;
    wxEntryCleanup();
    return 0;
}
