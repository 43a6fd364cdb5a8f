#pragma once

#include <wx/string.h>

class wxWindow;

namespace gritwheel {

// A message box's text made to fit the screen the box comes up on: a word wider than a line by
// itself (a long path), which the box would not break, is broken into pieces on lines of their
// own, each no wider than the screen allows and than the box wraps its text (GTK). Everything
// else is left for the box to wrap at its spaces, so no line is broken twice. Text that fits
// stays as it is.
wxString FittedToScreen(const wxString& text, const wxWindow* owner);

} // namespace gritwheel
