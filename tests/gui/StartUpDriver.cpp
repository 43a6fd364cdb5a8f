// Starts the desktop program as its main does, beside this driver, and answers the one error
// box it may show. Prints "box MESSAGE" for the box, then "window shown" or "window none".
// For the start-up tests that take things away from the program's surroundings.
//
// Given archives as its arguments, as the program is, it then lets the event loop take its
// first turn, where the program opens them, and prints "run box CAPTION: MESSAGE" for each box
// a run shows, then "caption TEXT" and "rows N".
#include "TestingHook.h"
#include "app/StartUp.h"
#include "app/TpReport.h"
#include "app/uMain.h"

#include <cstdio>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>

namespace {

class PrintBox : public wxExpectModalBase<wxMessageDialog, PrintBox> {
protected:
    int OnInvoked(wxMessageDialog* box) const override {
        std::printf("box %s\n", box->GetMessage().utf8_string().c_str());
        return wxID_OK;
    }
};

// Answers every box the runs show, however many there are.
class PrintRunBoxes : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (box == nullptr) {
            std::printf("run dialog %s\n", dialog->GetTitle().utf8_string().c_str());
            return wxID_CANCEL;
        }
        std::printf("run box %s: %s\n", box->GetCaption().utf8_string().c_str(),
                    box->GetMessage().utf8_string().c_str());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> archives = gritwheel::TakeArchiveArguments(argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "startup_driver: no display\n");
        return 1;
    }
    TpMain* window = nullptr;
    {
        wxTEST_DIALOG(window = gritwheel::StartProgramBesideItself(archives),
                      PrintBox().Optional());
    }
    std::printf("window %s\n", window != nullptr && window->IsShown() ? "shown" : "none");
    if (window != nullptr && !archives.empty()) {
        PrintRunBoxes boxes;
        boxes.Register();
        wxTheApp->ProcessPendingEvents();
        boxes.Unregister();
        std::printf("caption %s\nrows %zu\n", window->GetTitle().utf8_string().c_str(),
                    window->pReport->RowCount());
    }
    delete window;
    wxEntryCleanup();
    return 0;
}
