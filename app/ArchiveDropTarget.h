#pragma once

#include <functional>
#include <wx/dnd.h>

// Files dropped on a window go to `open`, which says whether it takes them.
class ArchiveDropTarget : public wxFileDropTarget {
public:
    using Open = std::function<bool(const wxArrayString& files)>;

    explicit ArchiveDropTarget(Open open) : open_(std::move(open)) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    Open open_;
};
