#pragma once

#include "namebase/NameBase.h"

#include <wx/frame.h>

class TpBar;

namespace gritwheel {

class EventPump;

// Tools > Pack Folder...: asks for the original archive, the folder (the one unpack made beside
// it first) and the new archive's name, then packs with the window live, the caption and panel
// 1 showing the run as an unpack's do; ends with the summary in an information box. Errors go
// on to the caller's guard, which shows the error box. False when a dialog was cancelled.
bool PackFolderRun(wxFrame& window, TpBar& bar, const NameBase& base, const HashRoutine& hash,
                   EventPump& pump);

} // namespace gritwheel
