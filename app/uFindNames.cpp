#include "uFindNames.h"

#include "AppFont.h"
#include "DisplayText.h"
#include "StandardErrorBox.h"
#include "namebase/HexText.h"
#include "platform/CountWithNoun.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/sizer.h>

namespace {
struct Column {
    const char* Caption;
    int Width; // the least; a column grows to its widest text
};
// The hash column holds the tick box as well.
constexpr Column kColumns[] = {{"Hash", 104}, {"Name", 280}, {"How", 110}, {"Source", 220}};
constexpr int kHashColumn = 0;
// Room beside a cell's text, so that the list shows it whole instead of cutting it.
constexpr int kCellRoom = 16;
// A column grows at most to this, so that one long name cannot push the others off the screen.
constexpr int kWidestColumn = 600;
// The list's least size, and the room its border and scroll bar take.
constexpr int kListWidth = 700;
constexpr int kListHeight = 300;
constexpr int kListFrame = 24;
} // namespace

TpFindNames::TpFindNames(wxWindow* parent, const std::string& archivePath,
                         std::size_t unknownHashes, std::vector<gritwheel::FoundName> found,
                         const std::vector<std::string>& ticked, AddNames addNames)
    : wxDialog(parent, wxID_ANY, "Find Names", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "pFindNames"),
      found_(std::move(found)), addNames_(std::move(addNames)), added_(found_.size(), false) {
    const std::string archiveName = gritwheel::FilePart(archivePath);
    SetFont(gritwheel::AppFont(8));
    pSummary = new wxStaticText(
        this, wxID_ANY,
        gritwheel::DisplayText(
            archiveName + ": " + gritwheel::CountWithNoun(found_.size(), "name", "names") +
            " found for " +
            gritwheel::CountWithNoun(unknownHashes, "unknown hash", "unknown hashes") +
            ". Ticked names are added to the list, one name a hash; guesses are not ticked at "
            "first."),
        wxDefaultPosition, wxDefaultSize, 0, "pSummary");
    // GTK measures a new label in its default font, not the one it takes from the dialog, and
    // the dialog would be laid out, and centred, for a size it does not have.
    pSummary->SetMinSize(pSummary->GetTextExtent(pSummary->GetLabel()));
    pNames = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            // No grid lines: the native rows would lay them over underscores.
                            wxLC_REPORT | wxBORDER_SUNKEN, wxDefaultValidator, "pNames");
    pNames->EnableCheckBoxes();
    for (const Column& column : kColumns) {
        pNames->AppendColumn(column.Caption, wxLIST_FORMAT_LEFT, FromDIP(column.Width));
    }
    for (const gritwheel::FoundName& name : found_) {
        const long row = pNames->InsertItem(pNames->GetItemCount(), gritwheel::HexText8(name.Hash));
        pNames->SetItem(row, 1, gritwheel::DisplayText(name.Name));
        pNames->SetItem(row, 2, gritwheel::HowShown(name));
        std::string source = name.Source;
        if (source.rfind(archivePath + ":", 0) == 0) {
            source.replace(0, archivePath.size(), archiveName);
        }
        pNames->SetItem(row, 3, gritwheel::DisplayText(source));
        pNames->CheckItem(row, std::find(ticked.begin(), ticked.end(), name.Name) != ticked.end());
    }
    FitColumns();
    pAdded = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pAdded");
    pBtnAdd = new wxButton(this, wxID_ANY, "&Add to List", wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "pBtnAdd");
    pBtnCancel = new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "pBtnCancel");
    pBtnAdd->Bind(wxEVT_BUTTON, &TpFindNames::pBtnAddClick, this);
    pNames->Bind(wxEVT_LIST_ITEM_CHECKED, &TpFindNames::pNamesChecked, this);
    pNames->Bind(wxEVT_LIST_ITEM_UNCHECKED, &TpFindNames::pNamesUnchecked, this);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(pAdded, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    buttons->Add(pBtnAdd, 0, wxRIGHT, FromDIP(8));
    buttons->Add(pBtnCancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(pSummary, 0, wxALL, FromDIP(8));
    layout->Add(pNames, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
    layout->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(layout);
    EnableAdd();
    CentreOnParent();
}

void TpFindNames::FitColumns() {
    int listWidth = FromDIP(kListFrame);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        int width = FromDIP(kColumns[column].Width);
        if (column != kHashColumn) {
            int widest = pNames->GetTextExtent(kColumns[column].Caption).x;
            for (long row = 0; row < pNames->GetItemCount(); ++row) {
                widest =
                    std::max(widest, pNames->GetTextExtent(pNames->GetItemText(row, column)).x);
            }
            width = std::clamp(widest + FromDIP(kCellRoom), width, FromDIP(kWidestColumn));
            pNames->SetColumnWidth(column, width);
        }
        listWidth += width;
    }
    // As wide as its columns, within the screen it comes up on.
    const int display = wxDisplay::GetFromWindow(GetParent() != nullptr ? GetParent() : this);
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
    listWidth = std::min(std::max(listWidth, FromDIP(kListWidth)), screen.width * 9 / 10);
    pNames->SetInitialSize(wxSize(listWidth, FromDIP(kListHeight)));
}

std::vector<std::string> TpFindNames::TickedNames() const {
    std::vector<std::string> names;
    for (long row = 0; row < pNames->GetItemCount(); ++row) {
        if (pNames->IsItemChecked(row)) {
            names.push_back(found_[static_cast<std::size_t>(row)].Name);
        }
    }
    return names;
}

std::vector<long> TpFindNames::RowsToAdd() const {
    std::vector<long> rows;
    for (long row = 0; row < pNames->GetItemCount(); ++row) {
        if (pNames->IsItemChecked(row) && !added_[static_cast<std::size_t>(row)]) {
            rows.push_back(row);
        }
    }
    return rows;
}

void TpFindNames::EnableAdd() {
    pBtnAdd->Enable(!RowsToAdd().empty());
}

void TpFindNames::pNamesChecked(wxListEvent& event) {
    // The list gives a hash the name of its first line: a second name ticked for one hash would
    // never be read, so ticking a name unticks the others of its hash.
    const long ticked = event.GetIndex();
    const gritwheel::PathHash hash = found_[static_cast<std::size_t>(ticked)].Hash;
    for (long row = 0; row < pNames->GetItemCount(); ++row) {
        if (row != ticked && found_[static_cast<std::size_t>(row)].Hash == hash &&
            pNames->IsItemChecked(row)) {
            pNames->CheckItem(row, false);
        }
    }
    EnableAdd();
}

void TpFindNames::pNamesUnchecked(wxListEvent&) {
    EnableAdd();
}

void TpFindNames::pBtnAddClick(wxCommandEvent&) {
    gritwheel::GuardHandler(this, [this] {
        const std::vector<long> rows = RowsToAdd();
        std::vector<std::string> names;
        for (const long row : rows) {
            names.push_back(found_[static_cast<std::size_t>(row)].Name);
        }
        const std::size_t added = addNames_(names);
        for (const long row : rows) {
            added_[static_cast<std::size_t>(row)] = true;
        }
        addedCount_ += added;
        listedCount_ += names.size() - added;
        // Counted over every press while the dialog is open.
        std::string text = gritwheel::CountWithNoun(addedCount_, "name", "names") +
                           (addedCount_ == 1 ? " was" : " were") + " added to the list";
        if (listedCount_ > 0) {
            text += "; " + gritwheel::CountWithNoun(listedCount_, "name", "names") +
                    (listedCount_ == 1 ? " was" : " were") + " in it already";
        }
        pAdded->SetLabel(gritwheel::DisplayText(text + "."));
        pBtnCancel->SetLabel("Close");
        Layout();
        EnableAdd();
    });
}
