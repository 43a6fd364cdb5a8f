#pragma once

#include "recovery/Discovery.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

// Tools > Find Names: the names that discovery found for the last archive's unknown entries,
// with their hash, how each was found and where. Add to List adds the ticked ones, guesses too
// since the user chose them, and the dialog then says how many went in; it stays open until
// closed.
class TpFindNames : public wxDialog {
public:
    // Adds names to the list; how many were added (a name already a line is not).
    using AddNames = std::function<std::size_t(const std::vector<std::string>&)>;

    // `ticked` are the names ticked at first: those the list takes as they stand (a hash's only
    // name, seen). A source in the archive shows the archive by its file name.
    TpFindNames(wxWindow* parent, const std::string& archivePath, std::size_t unknownHashes,
                std::vector<gritwheel::FoundName> found, const std::vector<std::string>& ticked,
                AddNames addNames);

    wxListCtrl* pNames = nullptr;
    wxStaticText* pSummary = nullptr;
    // What Add to List did; empty until it was used.
    wxStaticText* pAdded = nullptr;
    wxButton* pBtnAdd = nullptr;
    wxButton* pBtnCancel = nullptr;

    const std::vector<gritwheel::FoundName>& Found() const { return found_; }
    // The names ticked now, in the order found.
    std::vector<std::string> TickedNames() const;
    // How many names Add to List put into the list while the dialog was open.
    std::size_t AddedCount() const { return addedCount_; }

private:
    void pNamesChecked(wxListEvent& event);
    void pNamesUnchecked(wxListEvent& event);
    void pBtnAddClick(wxCommandEvent& event);
    // The ticked rows that are not in the list yet.
    std::vector<long> RowsToAdd() const;
    void EnableAdd();
    void FitColumns();

    std::vector<gritwheel::FoundName> found_;
    AddNames addNames_;
    std::vector<bool> added_;
    std::size_t addedCount_ = 0;
    // Ticked names that the list held already.
    std::size_t listedCount_ = 0;
};
