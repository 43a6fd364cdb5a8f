// Gritwheel XPAC Unpacker: the desktop program.
#include "app/StartUp.h"
#include "platform/Interruption.h"

#include <wx/app.h>

class TGritwheelApp : public wxApp {
public:
    bool OnInit() override {
        gritwheel::PrepareForInterruption();
        return gritwheel::StartProgramBesideItself() != nullptr;
    }
};

wxIMPLEMENT_APP(TGritwheelApp);
