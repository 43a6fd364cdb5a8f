/*
 * Places windows from one rectangle that spans every monitor, and raises negative corner
 * coordinates to 0.
 */
#include "WindowPlacement.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/toplevel.h>

namespace gritwheel {

wxPoint KeptOnScreen(wxPoint place) {
    return {std::max(place.x, 0), std::max(place.y, 0)};
}

wxRect WholeDesktop() {
    wxRect desktop;
    for (unsigned int index = 0; index < wxDisplay::GetCount(); ++index) {
        desktop.Union(wxDisplay(index).GetGeometry());
    }
    return desktop;
}

void CentreOnDesktop(wxTopLevelWindow& window) {
    const wxRect desktop = WholeDesktop();
    const wxSize size = window.GetSize();
    // A 600 high window on a 480 high desktop starting at 0 gets y = -60, raised to 0.
    window.Move(KeptOnScreen(
        {desktop.x + (desktop.width - size.x) / 2, desktop.y + (desktop.height - size.y) / 2}));
}

} // namespace gritwheel
