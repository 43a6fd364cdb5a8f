#pragma once

#include "namebase/NameBase.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/string.h>

// What a browser window asks of the program's main window, which owns the name base and the
// one piece of work that may run at a time.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // The name base the browsers resolve names through.
    virtual const gritwheel::NameBase& Base() const = 0;
    // True while work is under way, a browser's own included.
    virtual bool Busy() const = 0;
    // Runs a browser's long work as the one piece of work in progress; false, and nothing run,
    // while other work is under way.
    virtual bool RunBrowserWork(const std::function<void()>& work) = 0;
    // Puts `text` in the hash calculator, which shows its hash, and brings that window up.
    virtual void ShowHashOf(const wxString& text) = 0;
    // Find Names on the given archive, as after a run of it.
    virtual void FindNamesIn(const std::string& archivePath) = 0;
    // Opens each archive in a browser of its own once the current event is handled.
    virtual void BrowseArchivesLater(const std::vector<std::string>& paths) = 0;
};
