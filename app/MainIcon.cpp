/*
 * Decodes a PNG held in memory into a bitmap, from which the icon is made.
 */
#include "MainIcon.h"

#include <cstddef>
#include <wx/image.h>
#include <wx/mstream.h>

namespace gritwheel {

extern const unsigned char kMainIconPng[];
extern const std::size_t kMainIconPngSize;

wxBitmap MainIconBitmap() {
    // The handler list owns what it is given; the check keeps later calls from adding another.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxMemoryInputStream stream(kMainIconPng, kMainIconPngSize);
    return wxBitmap(wxImage(stream, wxBITMAP_TYPE_PNG));
}

wxIcon MainIcon() {
    wxIcon icon;
    icon.CopyFromBitmap(MainIconBitmap());
    return icon;
}

} // namespace gritwheel
