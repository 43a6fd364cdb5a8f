#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace gritwheel {

// The program's one 32 x 32 picture with its alpha channel.
wxBitmap MainIconBitmap();
wxIcon MainIcon();

} // namespace gritwheel
