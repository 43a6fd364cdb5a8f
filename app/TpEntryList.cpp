#include "TpEntryList.h"

namespace {
struct Column {
    const char* Caption;
    int Width;
};
constexpr Column kColumns[] = {{"Name", 360}, {"Hash", 80}, {"Offset", 80},
                               {"ZSize", 80}, {"Size", 80}, {"Type", 50}};
} // namespace

TpEntryList::TpEntryList(wxWindow* parent, CellText cellText)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN,
                 wxDefaultValidator, "pEntries"),
      cellText_(std::move(cellText)) {
    for (const Column& column : kColumns) {
        AppendColumn(column.Caption, wxLIST_FORMAT_LEFT, FromDIP(column.Width));
    }
}

void TpEntryList::Reset(std::size_t rowCount) {
    selected_.assign(rowCount, false);
    shown_.clear();
    SetItemCount(0);
}

void TpEntryList::RestoreSelection(const std::vector<gritwheel::CatalogRow>& rows) {
    for (const gritwheel::CatalogRow row : rows) {
        if (row < selected_.size()) {
            selected_[row] = true;
        }
    }
}

void TpEntryList::RememberSelection() {
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        selected_[shown_[row]] = GetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED) != 0;
    }
}

void TpEntryList::ShowEntries(std::vector<gritwheel::CatalogRow> entries) {
    RememberSelection();
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    shown_ = std::move(entries);
    SetItemCount(static_cast<long>(shown_.size()));
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        if (selected_[shown_[row]]) {
            SetItemState(static_cast<long>(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    Refresh();
}

std::vector<gritwheel::CatalogRow> TpEntryList::SelectedEntries() {
    RememberSelection();
    std::vector<gritwheel::CatalogRow> entries;
    for (gritwheel::CatalogRow entry = 0; entry < selected_.size(); ++entry) {
        if (selected_[entry]) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::vector<gritwheel::CatalogRow> TpEntryList::SelectedShownEntries() const {
    std::vector<gritwheel::CatalogRow> entries;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        entries.push_back(EntryAt(row));
    }
    return entries;
}

void TpEntryList::SelectAllShown() {
    SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

wxString TpEntryList::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<std::size_t>(item) >= shown_.size()) {
        return {};
    }
    return cellText_(shown_[static_cast<std::size_t>(item)], column);
}
