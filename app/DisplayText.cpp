#include "DisplayText.h"

#include <wx/strconv.h>

namespace gritwheel {

wxString DisplayText(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty()) {
        // FromUTF8 gives nothing for bytes that are not UTF-8.
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    return text;
}

std::string TypedBytes(const wxString& text) {
    return text.utf8_string();
}

std::string PathBytes(const wxString& path) {
    const wxCharBuffer buffer = path.fn_str();
    return std::string(buffer.data(), buffer.length());
}

wxString PathText(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}

} // namespace gritwheel
