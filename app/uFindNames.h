#pragma once

#include "recovery/Discovery.h"

#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

// Tools > Find Names: the names that discovery found for the last archive's unknown entries,
// with their hash, how each was found and where; the ticked ones go into the list.
class TpFindNames : public wxDialog {
public:
    // `ticked` are the names that the list takes as they stand (a hash's only name, seen). A
    // source in the archive shows the archive by its file name.
    TpFindNames(wxWindow* parent, const std::string& archivePath, std::size_t unknownHashes,
                std::vector<gritwheel::FoundName> found, const std::vector<std::string>& ticked);

    wxListCtrl* pNames = nullptr;
    wxStaticText* pSummary = nullptr;
    wxButton* pBtnAdd = nullptr;
    wxButton* pBtnCancel = nullptr;

    const std::vector<gritwheel::FoundName>& Found() const { return found_; }
    // The names ticked now, in the order found.
    std::vector<std::string> TickedNames() const;

private:
    std::vector<gritwheel::FoundName> found_;
};
