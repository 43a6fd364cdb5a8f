/*
 * Shows found names as rows with tick boxes and reports which ones are ticked. The constructor
 * takes over the found names, fills one row for each in the same order, and ticks those that the
 * caller passed in. TickedNames later maps row numbers straight back to found_, so the rows must
 * not be sorted, removed or inserted elsewhere. The dialog changes no list itself; the caller
 * reads the ticks after the modal loop ends.
 */
#include "uFindNames.h"

#include "AppFont.h"
#include "DisplayText.h"
#include "namebase/HexText.h"
#include "platform/PathParts.h"

#include <algorithm>
#include <wx/sizer.h>

namespace {
struct Column {
    // Width is in device-independent pixels and goes through FromDIP when the column is added.
    const char* Caption;
    int Width;
};
// The hash column holds the tick box as well.
constexpr Column kColumns[] = {{"Hash", 104}, {"Name", 280}, {"How", 110}, {"Source", 220}};
} // namespace

TpFindNames::TpFindNames(wxWindow* parent, const std::string& archivePath,
                         std::size_t unknownHashes, std::vector<gritwheel::FoundName> found,
                         const std::vector<std::string>& ticked)
    : wxDialog(parent, wxID_ANY, "Find Names", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "pFindNames"),
      found_(std::move(found)) {
    const std::string archiveName = gritwheel::FilePart(archivePath);
    SetFont(gritwheel::AppFont(8));
    // The parameter found has been moved from by now, so the count must come from found_.
    pSummary = new wxStaticText(
        this, wxID_ANY,
        gritwheel::DisplayText(archiveName + ": " + std::to_string(found_.size()) +
                               " names found for " + std::to_string(unknownHashes) +
                               " unknown hashes. Ticked names are added to the list."),
        wxDefaultPosition, wxDefaultSize, 0, "pSummary");
    pNames = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(700, 300)),
                            // No grid lines: the native rows would lay them over underscores.
                            wxLC_REPORT | wxBORDER_SUNKEN, wxDefaultValidator, "pNames");
    // Tick boxes have to be enabled before the CheckItem calls below can set them.
    pNames->EnableCheckBoxes();
    for (const Column& column : kColumns) {
        pNames->AppendColumn(column.Caption, wxLIST_FORMAT_LEFT, FromDIP(column.Width));
    }
    for (const gritwheel::FoundName& name : found_) {
        // Inserting at the current item count appends, which keeps the row number equal to the
        // index in found_.
        const long row = pNames->InsertItem(pNames->GetItemCount(), gritwheel::HexText8(name.Hash));
        pNames->SetItem(row, 1, gritwheel::DisplayText(name.Name));
        pNames->SetItem(row, 2, gritwheel::HowShown(name));
        std::string source = name.Source;
        // The colon makes the whole path match, not just a prefix of a longer one: for archive
        // /a/b.xpac, "/a/b.xpac:x" becomes "b.xpac:x", while "/a/b.xpac2:x" stays whole.
        if (source.rfind(archivePath + ":", 0) == 0) {
            source.replace(0, archivePath.size(), archiveName);
        }
        pNames->SetItem(row, 3, gritwheel::DisplayText(source));
        pNames->CheckItem(row, std::find(ticked.begin(), ticked.end(), name.Name) != ticked.end());
    }
    // The standard ids let wxDialog end the modal loop with wxID_OK or wxID_CANCEL, so no handlers
    // are bound here.
    pBtnAdd = new wxButton(this, wxID_OK, "&Add to List", wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "pBtnAdd");
    pBtnCancel = new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "pBtnCancel");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(pBtnAdd, 0, wxRIGHT, FromDIP(8));
    buttons->Add(pBtnCancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(pSummary, 0, wxALL, FromDIP(8));
    // Proportion 1 gives the list all extra height when the dialog is enlarged.
    layout->Add(pNames, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
    layout->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(layout);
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
