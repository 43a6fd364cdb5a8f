/*
 * Copies a rectangle of the display into a 24-bit bitmap and saves it as a PNG, returning false
 * when the copy or the save fails.
 */
#include "ScreenPicture.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace gritwheel::test {

bool SaveScreenPicture(const wxRect& rect, const wxString& path) {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxBitmap picture(rect.width, rect.height, 24);
    {
        // Both contexts end before the conversion, so the bitmap is released.
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y)) {
            return false;
        }
    }
    return picture.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

} // namespace gritwheel::test
