// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StartUp.h"
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"
#include "platform/ProgramFolder.h"

#include <wx/app.h>

class TGritwheelApp : public wxApp {
public:
    bool OnInit() override {
        return gritwheel::StartProgram(gritwheel::ProgramFolder(),
                                       gritwheel::HashLibrary::PathBesideProgram()) != nullptr;
    }
};

wxIMPLEMENT_APP(TGritwheelApp);
