/*
 * Shows errors in a modal box, its text broken to suit the owner's screen.
 */
#include "StandardErrorBox.h"

#include "BoxText.h"
#include "DisplayText.h"
#include "xpac/MessageText.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace gritwheel {

void ShowStandardErrorBox(wxWindow* owner, const std::string& message) {
    wxMessageDialog box(owner, FittedToScreen(DisplayText(WithClosingPeriod(message)), owner),
                        wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void ShowErrorThatLeftAHandler(wxWindow* owner) {
    // Rethrows the exception being handled so that GuardHandler's catch clauses sort it; with none
    // being handled, this throw would terminate the program.
    GuardHandler(owner, [] { throw; });
}

} // namespace gritwheel
