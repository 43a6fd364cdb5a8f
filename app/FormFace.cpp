#include "FormFace.h"

#include <wx/settings.h>

namespace gritwheel {

void UseFormFace([[maybe_unused]] wxWindow& window) {
#ifdef __WXMSW__
    // wxMSW paints a frame without a panel in the work-space colour, a dark margin around the
    // controls; a Windows form has the face colour. Other ports already paint their theme's.
    window.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
#endif
}

} // namespace gritwheel
