#pragma once

#include "namebase/NameBase.h"

#include <functional>
#include <string>
#include <wx/frame.h>
#include <wx/string.h>

class TpBar;

namespace gritwheel {

class EventPump;

// Tools > Pack Folder...: asks for the original archive, the folder (the one unpack made beside
// it first) and the new archive's name, then packs with the window live, the caption and panel
// 1 showing the run as an unpack's do; ends with the summary in an information box. Errors go
// on to the caller's guard, which shows the error box. False when a dialog was cancelled.
// `chosenPath`, when set, gives each dialog's choice in turn (as the main window's ChosenPath
// does for the open dialog, since the GTK dialogs keep a test's choice to themselves).
// The archive of the window's last unpack run and the output root that run wrote into; empty
// before one.
struct UnpackedTree {
    std::string Archive;
    std::string Root;
};

// The folder the dialog offers first: the tree the last run made of this very archive, else
// the one unpack makes beside it.
std::string FolderOfferedFor(const std::string& originalPath, const UnpackedTree& last = {});

// The caption and panel 1 show the last unpack run again once the pack is over, since the
// report still lists that run's entries.
bool PackFolderRun(wxFrame& window, TpBar& bar, const NameBase& base, const HashRoutine& hash,
                   EventPump& pump, const UnpackedTree& last = {},
                   const std::function<wxString()>& chosenPath = {});

} // namespace gritwheel
