// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StandardErrorBox.h"
#include "app/StartUp.h"
#include "platform/Interruption.h"

#include <cstdlib>
#include <string>
#include <wx/app.h>

namespace {
// The archive the program was started with, empty for none.
std::string givenArchive;
} // namespace

class TGritwheelApp : public wxApp {
public:
    bool OnInit() override {
        gritwheel::PrepareForInterruption();
#ifdef _WIN32
        // wx reads the wide command line itself; the C runtime's copy is in the code page, the
        // form every path of this program takes.
        if (__argc > 1) {
            givenArchive = __argv[1];
        }
#endif
        return gritwheel::StartProgramBesideItself(givenArchive) != nullptr;
    }

    // An error that leaves a handler without a guard of its own ends in the same box, and the
    // program goes on instead of ending with the toolkit's text.
    bool OnExceptionInMainLoop() override {
        gritwheel::ShowErrorThatLeftAHandler(GetTopWindow());
        return true;
    }
};

#ifdef _WIN32
wxIMPLEMENT_APP(TGritwheelApp);
#else
wxIMPLEMENT_APP_NO_MAIN(TGritwheelApp);

int main(int argc, char** argv) {
    wxDISABLE_DEBUG_SUPPORT();
    givenArchive = gritwheel::TakeArchiveArgument(argc, argv);
    return wxEntry(argc, argv);
}
#endif
