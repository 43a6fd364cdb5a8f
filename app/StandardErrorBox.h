#pragma once

#include "platform/FileErrors.h"

#include <string>

class wxWindow;

namespace gritwheel {

// The application's box for errors that end a handler: the application title as caption, the
// stop icon, and the message with the closing period rule applied.
void ShowStandardErrorBox(wxWindow* owner, const std::string& message);

// Runs a handler's body; a file or stream failure ends it and is shown in the standard box.
template <typename Body> void GuardHandler(wxWindow* owner, Body&& body) {
    try {
        body();
    } catch (const FileError& error) {
        ShowStandardErrorBox(owner, error.what());
    }
}

} // namespace gritwheel
