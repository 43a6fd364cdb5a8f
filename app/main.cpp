// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StandardErrorBox.h"
#include "app/StartUp.h"
#include "platform/Interruption.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <wx/app.h>

namespace {
// The archives the program was started with, in their order.
std::vector<std::string> givenArchives;
} // namespace

class TGritwheelApp : public wxApp {
public:
    bool OnInit() override {
        gritwheel::PrepareForInterruption();
#ifdef _WIN32
        // wx reads the wide command line itself; the C runtime's copy is in the code page, the
        // form every path of this program takes.
        givenArchives.assign(__argv + 1, __argv + __argc);
#endif
        const gritwheel::GivenArchives given = gritwheel::ReadBrowseOption(givenArchives);
        return gritwheel::StartProgramBesideItself(given.Unpacked, given.Browsed) != nullptr;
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
    givenArchives = gritwheel::TakeArchiveArguments(argc, argv);
    return wxEntry(argc, argv);
}
#endif
