#pragma once

#include <wx/font.h>

namespace gritwheel {

// Tahoma at the given size where the desktop has it, its sans-serif face otherwise.
wxFont AppFont(int pointSize);

} // namespace gritwheel
