#include "StandardErrorBox.h"

#include "DisplayText.h"
#include "xpac/MessageText.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace gritwheel {

void ShowStandardErrorBox(wxWindow* owner, const std::string& message) {
    wxMessageDialog box(owner, DisplayText(WithClosingPeriod(message)),
                        wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void ShowErrorThatLeftAHandler(wxWindow* owner) {
    GuardHandler(owner, [] { throw; });
}

} // namespace gritwheel
