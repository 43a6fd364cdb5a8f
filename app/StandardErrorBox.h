#pragma once

#include "platform/Error.h"

#include <exception>
#include <new>
#include <string>

class wxWindow;

namespace gritwheel {

// The application's box for errors that end a handler: the application title as caption, the
// stop icon, and the message with the closing period rule applied.
void ShowStandardErrorBox(wxWindow* owner, const std::string& message);

// Runs a handler's body; any failure ends it and is shown in the standard box, so that no error
// leaves the event loop and the program goes on. True when the body ran to its end.
template <typename Body> bool GuardHandler(wxWindow* owner, Body&& body) {
    try {
        body();
        return true;
    } catch (const Error& error) {
        ShowStandardErrorBox(owner, error.what());
    } catch (const std::bad_alloc&) {
        ShowStandardErrorBox(owner, kOutOfMemoryText);
    } catch (const std::exception& error) {
        ShowStandardErrorBox(owner, error.what());
    }
    return false;
}

// The program's last net, called while it handles an exception that left a handler without a
// guard of its own: shows it as GuardHandler would. An exception that is no std::exception goes
// on to the caller.
void ShowErrorThatLeftAHandler(wxWindow* owner);

} // namespace gritwheel
