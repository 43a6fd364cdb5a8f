// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StartUp.h"
<<<<<<< HEAD
=======
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"
#include "platform/Interruption.h"
#include "platform/ProgramFolder.h"
>>>>>>> wt-files

#include <wx/app.h>

class TGritwheelApp : public wxApp {
public:
<<<<<<< HEAD
    bool OnInit() override { return gritwheel::StartProgramBesideItself() != nullptr; }
=======
    bool OnInit() override {
        gritwheel::PrepareForInterruption();
        return gritwheel::StartProgram(gritwheel::ProgramFolder(),
                                       gritwheel::HashLibrary::PathBesideProgram()) != nullptr;
    }
>>>>>>> wt-files
};

wxIMPLEMENT_APP(TGritwheelApp);
