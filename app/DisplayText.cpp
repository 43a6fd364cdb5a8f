#include "DisplayText.h"

#include <wx/strconv.h>
#ifdef _WIN32
#include <wx/msw/wrapwin.h>
#endif

namespace gritwheel {

namespace {

#ifdef _WIN32
// Windows: the platform layer calls the system's A functions, so names, paths and the system's
// messages are bytes in the ANSI code page; wxConvLocal converts with that very code page.
wxString FromSystemBytes(const std::string& bytes) {
    return wxString(bytes.data(), wxConvLocal, bytes.size());
}

// As an A program's controls give a text: a character the code page lacks becomes its default
// character ("?") instead of the whole text coming out empty.
std::string ToSystemBytes(const wxString& text) {
    const std::wstring wide = text.ToStdWstring();
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}
#endif

} // namespace

wxString DisplayText(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
#ifdef _WIN32
    wxString text = FromSystemBytes(bytes);
#else
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
#endif
    if (text.empty()) {
        // Bytes the code page (or UTF-8) has no characters for; Latin-1 shows every byte.
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    return text;
}

std::string TypedBytes(const wxString& text) {
#ifdef _WIN32
    return ToSystemBytes(text);
#else
    return text.utf8_string();
#endif
}

std::string PathBytes(const wxString& path) {
#ifdef _WIN32
    return ToSystemBytes(path);
#else
    const wxCharBuffer buffer = path.fn_str();
    return std::string(buffer.data(), buffer.length());
#endif
}

wxString PathText(const std::string& path) {
#ifdef _WIN32
    return FromSystemBytes(path);
#else
    return wxString(path.c_str(), *wxConvFileName);
#endif
}

} // namespace gritwheel
