#pragma once

#include <wx/window.h>

namespace gritwheel {

// Gives a top-level window that holds its controls directly the face colour of a form.
void UseFormFace(wxWindow& window);

} // namespace gritwheel
