#pragma once

#include <wx/string.h>

class wxWindow;

namespace gritwheel {

// A message box's text broken into lines that fit the screen the box comes up on, and no wider
// than the box wraps its text itself where it does (GTK): at spaces where it can, inside a word
// that is wider than a line by itself (a long path). Text that fits stays as it is.
wxString FittedToScreen(const wxString& text, const wxWindow* owner);

} // namespace gritwheel
