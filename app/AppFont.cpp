/*
 * Builds the font after a face check made once per run, so Tahoma installed later goes unnoticed.
 */
#include "AppFont.h"

#include <wx/fontenum.h>

namespace gritwheel {

wxFont AppFont(int pointSize) {
    static const bool hasTahoma = wxFontEnumerator::IsValidFacename("Tahoma");
    wxFontInfo info(pointSize);
    if (hasTahoma) {
        info.FaceName("Tahoma");
    } else {
        info.Family(wxFONTFAMILY_SWISS);
    }
    return wxFont(info);
}

} // namespace gritwheel
