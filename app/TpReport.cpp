#include "TpReport.h"

#include "AppFont.h"
#include "DisplayText.h"
#include "namebase/HexText.h"

#include <wx/imaglist.h>

namespace {
struct Column {
    const char* Caption;
    int Width;
};
constexpr Column kColumns[] = {
    {"Hash / FileName", 395}, {"Offset", 80}, {"ZSize", 80}, {"Size", 80}};
} // namespace

TpReport::TpReport(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL |
                     wxLC_EDIT_LABELS | wxBORDER_SUNKEN,
                 wxDefaultValidator, "pReport") {
    SetFont(gritwheel::AppFont(8));
#ifdef __WXMSW__
    // The native rows are as high as the font's line and the grid line covers their last pixel,
    // an underscore's; the rows take the height of their small images, so one image a line and
    // two pixels high gives every row that room.
    AssignImageList(new wxImageList(1, GetCharHeight() + 2), wxIMAGE_LIST_SMALL);
#endif
    for (const Column& column : kColumns) {
        AppendColumn(column.Caption, wxLIST_FORMAT_LEFT, FromDIP(column.Width));
    }
    Bind(wxEVT_LIST_END_LABEL_EDIT, &TpReport::OnEndLabelEdit, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &TpReport::OnRowSelected, this);
    // The native list takes the focus itself; the generic one passes it on to its inner window.
    Bind(wxEVT_KILL_FOCUS, &TpReport::OnFocusLost, this);
    Bind(wxEVT_SET_FOCUS, &TpReport::OnFocusGained, this);
    for (wxWindow* part : GetChildren()) {
        part->Bind(wxEVT_KILL_FOCUS, &TpReport::OnFocusLost, this);
        part->Bind(wxEVT_SET_FOCUS, &TpReport::OnFocusGained, this);
    }
}

void TpReport::ClearRows() {
    rows_.clear();
    editedNames_.clear();
    hiddenSelection_ = -1;
    Sync();
}

void TpReport::AddRow(Row row) {
    rows_.push_back(std::move(row));
}

void TpReport::Sync() {
    if (static_cast<std::size_t>(GetItemCount()) != rows_.size()) {
        // The list repaints what the new count changes; rows below the view cost nothing.
        SetItemCount(static_cast<long>(rows_.size()));
    }
}

wxString TpReport::CellText(long row, long column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return {};
    }
    const Row& data = rows_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0: {
        const auto edited = editedNames_.find(row);
        return edited != editedNames_.end() ? edited->second : gritwheel::DisplayText(data.Name);
    }
    case 1:
        return gritwheel::HexText8(data.DataOffset);
    case 2:
        return wxString::Format("%u", static_cast<unsigned>(data.ZSize));
    case 3:
        return wxString::Format("%u", static_cast<unsigned>(data.DataSize));
    default:
        return {};
    }
}

wxString TpReport::OnGetItemText(long item, long column) const {
    return CellText(item, column);
}

int TpReport::OnGetItemImage(long) const {
    return -1;
}

void TpReport::OnEndLabelEdit(wxListEvent& event) {
    if (!event.IsEditCancelled()) {
        editedNames_[event.GetIndex()] = event.GetLabel();
    }
}

long TpReport::SelectedRow() const {
    if (hiddenSelection_ >= 0) {
        return hiddenSelection_;
    }
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void TpReport::OnRowSelected(wxListEvent& event) {
    event.Skip();
    // A click selects its row before the focus arrives; the hidden row must not win then.
    hiddenSelection_ = -1;
}

void TpReport::OnFocusLost(wxFocusEvent& event) {
    event.Skip();
    // The in-place editor and the header are part of the view: the selection stays drawn.
    for (const wxWindow* next = event.GetWindow(); next != nullptr; next = next->GetParent()) {
        if (next == this) {
            return;
        }
    }
    const long selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0) {
        hiddenSelection_ = selected;
        SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    }
}

void TpReport::OnFocusGained(wxFocusEvent& event) {
    event.Skip();
    const long selected = hiddenSelection_;
    hiddenSelection_ = -1;
    if (selected >= 0 && selected < GetItemCount()) {
        SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}
