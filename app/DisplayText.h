#pragma once

#include <string>
#include <wx/string.h>

namespace gritwheel {

// Names and paths are bytes; the window shows them as UTF-8 when they are, Latin-1 otherwise.
wxString DisplayText(const std::string& bytes);

// The bytes of a typed text, as the hash routine and the file system take them.
std::string TypedBytes(const wxString& text);

// A path from a file dialog in the file system's own encoding, and back.
std::string PathBytes(const wxString& path);
wxString PathText(const std::string& path);

} // namespace gritwheel
