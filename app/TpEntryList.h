#pragma once

#include "catalog/ArchiveCatalog.h"

#include <cstddef>
#include <functional>
#include <vector>
#include <wx/listctrl.h>

// The browser's entry list: a virtual report whose rows are entry indices; the texts come
// from the catalog as the list draws them, so a million entries cost no more than a screenful.
class TpEntryList : public wxListCtrl {
public:
    // The text of an entry's cell.
    using CellText = std::function<wxString(gritwheel::CatalogRow row, long column)>;

    TpEntryList(wxWindow* parent, CellText cellText);

    // Shows these entries in this order. The entries selected before stay selected where they
    // are still shown; those no longer shown stay selected for when they come back.
    void ShowEntries(std::vector<gritwheel::CatalogRow> entries);
    const std::vector<gritwheel::CatalogRow>& ShownEntries() const { return shown_; }
    // The entry of a shown row.
    gritwheel::CatalogRow EntryAt(long row) const { return shown_[static_cast<std::size_t>(row)]; }

    // The selected entries, shown or not, in the order of their indices.
    std::vector<gritwheel::CatalogRow> SelectedEntries();
    // The selected entries that are shown, in the order shown.
    std::vector<gritwheel::CatalogRow> SelectedShownEntries() const;
    void SelectAllShown();
    // Forgets every selection and starts afresh with `entryCount` entries.
    void Reset(std::size_t rowCount);
    // After Reset: these rows are selected once they are shown.
    void RestoreSelection(const std::vector<gritwheel::CatalogRow>& rows);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    // Brings the remembered selection up to what the control shows.
    void RememberSelection();

    CellText cellText_;
    std::vector<gritwheel::CatalogRow> shown_;
    // For each entry of the archive whether it is selected.
    std::vector<bool> selected_;
};
