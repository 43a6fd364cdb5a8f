// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StartUp.h"
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"
#include "platform/Interruption.h"
#include "platform/ProgramFolder.h"

#include <wx/app.h>

class TGritwheelApp : public wxApp {
public:
    bool OnInit() override {
        gritwheel::PrepareForInterruption();
        return gritwheel::StartProgram(gritwheel::ProgramFolder(),
                                       gritwheel::HashLibrary::PathBesideProgram()) != nullptr;
    }
};

wxIMPLEMENT_APP(TGritwheelApp);
