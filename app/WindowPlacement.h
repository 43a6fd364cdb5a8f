#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace gritwheel {

// The rule for every window the program places itself: its top-left corner never lies above or
// left of the desktop's origin, so the title bar and the menu stay on screen however small the
// screen is.
wxPoint KeptOnScreen(wxPoint place);

// All monitors together, task bars included.
wxRect WholeDesktop();

// Centres the window on the whole desktop under the rule above.
void CentreOnDesktop(wxTopLevelWindow& window);

} // namespace gritwheel
