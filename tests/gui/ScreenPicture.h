#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace gritwheel::test {

// Saves what the display shows in `rect` (screen coordinates) as a PNG file, through wx's own
// screen device context; for ports where no outside capture program can be run.
bool SaveScreenPicture(const wxRect& rect, const wxString& path);

} // namespace gritwheel::test
