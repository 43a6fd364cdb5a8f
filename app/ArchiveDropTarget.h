#pragma once

#include <wx/dnd.h>

class TpMain;

// Archives dropped on the main window are opened as File > Open opens a chosen one.
class ArchiveDropTarget : public wxFileDropTarget {
public:
    explicit ArchiveDropTarget(TpMain& main) : main_(main) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    TpMain& main_;
};
