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
// The folder the dialog offers first: the one unpack makes beside the original.
std::string FolderOfferedFor(const std::string& originalPath);

bool PackFolderRun(wxFrame& window, TpBar& bar, const NameBase& base, const HashRoutine& hash,
                   EventPump& pump, const std::function<wxString()>& chosenPath = {});

} // namespace gritwheel
