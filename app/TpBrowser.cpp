#include "TpBrowser.h"

#include "AppTexts.h"
#include "ArchiveDropTarget.h"
#include "DisplayText.h"
#include "MainIcon.h"
#include "StandardErrorBox.h"
#include "catalog/CatalogFilter.h"
#include "catalog/CatalogRowsText.h"
#include "catalog/CatalogSelection.h"
#include "namebase/HexText.h"
#include "platform/PathParts.h"
#include "xpac/RunTexts.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

enum MenuId {
    kReload1 = wxID_HIGHEST + 1,
    kClose1,
    kFind1,
    kSelectAll1,
    kCopyName1,
    kCopyHash1,
    kCopyRows1,
    kCompareWith1,
    kUnpackSelected1,
    kUnpackFolder1,
    kShowHash1,
    kFindNames1
};

// The choices of the type chooser after "Any type", in the catalog's order.
constexpr gritwheel::EntryType kTypes[] = {
    gritwheel::EntryType::Dds,  gritwheel::EntryType::Png,    gritwheel::EntryType::Jpeg,
    gritwheel::EntryType::Tga,  gritwheel::EntryType::Ogg,    gritwheel::EntryType::Wav,
    gritwheel::EntryType::Riff, gritwheel::EntryType::Bink,   gritwheel::EntryType::Xml,
    gritwheel::EntryType::Text, gritwheel::EntryType::Unknown};

constexpr gritwheel::CatalogColumn kColumns[] = {
    gritwheel::CatalogColumn::Name,   gritwheel::CatalogColumn::Hash,
    gritwheel::CatalogColumn::Offset, gritwheel::CatalogColumn::ZSize,
    gritwheel::CatalogColumn::Size,   gritwheel::CatalogColumn::Type};

class FolderData : public wxTreeItemData {
public:
    explicit FolderData(gritwheel::CatalogFolderIndex folder) : Folder(folder) {}
    gritwheel::CatalogFolderIndex Folder;
};

// Raised inside the run once Stop was asked for: the run ends as after any failure, with the
// files already written kept and the one in flight removed.
class UnpackStopped : public gritwheel::Error {
public:
    using Error::Error;
};

wxString FolderLabel(const wxString& name, const gritwheel::CatalogFolder& folder) {
    return wxString::Format("%s (%u, %llu bytes)", name, folder.EntriesBelow,
                            static_cast<unsigned long long>(folder.BytesBelow));
}

} // namespace

TpBrowser::TpBrowser(BrowserHost& main, std::unique_ptr<gritwheel::ArchiveCatalog> catalog)
    : wxFrame(nullptr, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "pBrowser"),
      main_(main), archivePath_(catalog->Path()), catalog_(std::move(catalog)) {
    SetIcon(gritwheel::MainIcon());
    SetTitle(gritwheel::DisplayText(gritwheel::FilePart(archivePath_)) + " - Browse");
    CreateMenu();
    CreateControls();
    FillTree();
    ShowFolder();
    SetSize(FromDIP(wxSize(900, 600)));
    Bind(wxEVT_CLOSE_WINDOW, &TpBrowser::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &TpBrowser::OnCharHook, this);
}

wxMenu* TpBrowser::CreateActionsMenu(bool forContext) {
    auto* menu = new wxMenu;
    const auto add = [&](int id, const char* text, const char* keys) {
        return menu->Append(id, wxString(text) + (forContext ? "" : keys));
    };
    wxMenuItem* unpackSelected = add(kUnpackSelected1, "&Unpack Selected...", "");
    wxMenuItem* unpackFolder = add(kUnpackFolder1, "Unpack &Folder...", "");
    menu->AppendSeparator();
    wxMenuItem* copyName = add(kCopyName1, "&Copy Name", "\tCtrl+C");
    wxMenuItem* copyHash = add(kCopyHash1, "Copy &Hash", "\tCtrl+Shift+C");
    wxMenuItem* copyRows = add(kCopyRows1, "Copy &Rows", "");
    menu->AppendSeparator();
    wxMenuItem* showHash = add(kShowHash1, "&Show Hash", "");
    wxMenuItem* findNames = add(kFindNames1, "Find &Names...", "");
    wxMenuItem* compareWith = add(kCompareWith1, "Compare &With...", "");
    if (!forContext) {
        UnpackSelected1 = unpackSelected;
        UnpackFolder1 = unpackFolder;
        CopyName1 = copyName;
        CopyHash1 = copyHash;
        CopyRows1 = copyRows;
        CompareWith1 = compareWith;
        ShowHash1 = showHash;
        FindNames1 = findNames;
    }
    return menu;
}

void TpBrowser::CreateMenu() {
    pMenu = new wxMenuBar;
    auto* file = new wxMenu;
    Reload1 = file->Append(kReload1, "&Reload\tF5");
    file->AppendSeparator();
    Close1 = file->Append(kClose1, "&Close\tCtrl+W");
    auto* edit = new wxMenu;
    Find1 = edit->Append(kFind1, "&Find\tCtrl+F");
    SelectAll1 = edit->Append(kSelectAll1, "Select &All\tCtrl+A");
    pMenu->Append(file, "&File");
    pMenu->Append(edit, "&Edit");
    pMenu->Append(CreateActionsMenu(false), "E&ntries");
    SetMenuBar(pMenu);

    const auto bind = [this](int id, void (TpBrowser::*action)()) {
        Bind(
            wxEVT_MENU,
            [this, action](wxCommandEvent&) {
                gritwheel::GuardHandler(this, [this, action] { (this->*action)(); });
            },
            id);
    };
    bind(kReload1, &TpBrowser::Reload);
    bind(kFind1, &TpBrowser::FocusFilter);
    bind(kSelectAll1, &TpBrowser::SelectAll);
    bind(kCopyName1, &TpBrowser::CopyNames);
    bind(kCopyHash1, &TpBrowser::CopyHashes);
    bind(kCopyRows1, &TpBrowser::CopyRows);
    bind(kCompareWith1, &TpBrowser::CompareWith);
    bind(kUnpackSelected1, &TpBrowser::UnpackSelected);
    bind(kUnpackFolder1, &TpBrowser::UnpackFolder);
    bind(kShowHash1, &TpBrowser::ShowHash);
    bind(kFindNames1, &TpBrowser::FindNames);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, kClose1);
}

void TpBrowser::CreateControls() {
    pStatus = CreateStatusBar(3);
    const int widths[] = {-3, -2, -2};
    pStatus->SetStatusWidths(3, widths);

    // One panel holds both sides, so that Tab walks from the tree to the filter on every desktop.
    auto* body =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "pBody");
    pTree = new wxTreeCtrl(body, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_DEFAULT_STYLE | wxTR_SINGLE, wxDefaultValidator, "pTree");
    auto* right = new wxPanel(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              "pEntriesPanel");
    // Created in focus order: the filter and its toggles, the list, then Stop.
    auto* filterLabel = new wxStaticText(right, wxID_ANY, "F&ilter:");
    pFilter = new wxTextCtrl(right, wxID_ANY, "", wxDefaultPosition, FromDIP(wxSize(240, -1)),
                             wxTE_PROCESS_ENTER, wxDefaultValidator, "pFilter");
    pIgnoreCase = new wxCheckBox(right, wxID_ANY, "Ignore &case", wxDefaultPosition, wxDefaultSize,
                                 0, wxDefaultValidator, "pIgnoreCase");
    pUnknownOnly = new wxCheckBox(right, wxID_ANY, "&Unknown only", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "pUnknownOnly");
    wxArrayString types;
    types.Add("Any type");
    for (const gritwheel::EntryType type : kTypes) {
        types.Add(wxString(std::string(gritwheel::TypeName(type))));
    }
    pType = new wxChoice(right, wxID_ANY, wxDefaultPosition, wxDefaultSize, types, 0,
                         wxDefaultValidator, "pType");
    pType->SetSelection(0);
    pBelow = new wxCheckBox(right, wxID_ANY, "This folder and &below", wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "pBelow");
    pChangedOnly = new wxCheckBox(right, wxID_ANY, "Added or c&hanged only", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "pChangedOnly");
    pChangedOnly->Disable();
    pFilterNote =
        new wxStaticText(right, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pFilterNote");
    pFilterNote->SetForegroundColour(*wxRED);
    pShown = new wxStaticText(right, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pShown");
    addedLook_.SetTextColour(wxColour(0, 120, 0));
    changedLook_.SetTextColour(wxColour(170, 90, 0));
    pEntries = new TpEntryList(
        right, [this](gritwheel::CatalogRow row, long column) { return CellText(row, column); },
        [this](gritwheel::CatalogRow row) -> wxItemAttr* {
            if (!marks_ || row >= marks_->Marks.size()) {
                return nullptr;
            }
            switch (marks_->Marks[row]) {
            case gritwheel::RowMark::Added:
                return &addedLook_;
            case gritwheel::RowMark::Changed:
                return &changedLook_;
            case gritwheel::RowMark::None:
                break;
            }
            return nullptr;
        });
    pStop = new wxButton(right, wxID_ANY, "&Stop", wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "pStop");
    pStop->Hide();

    const int gap = FromDIP(4);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(filterLabel, wxSizerFlags().Centre().Border(wxRIGHT, gap));
    filterRow->Add(pFilter, wxSizerFlags(1).Centre().Border(wxRIGHT, gap));
    filterRow->Add(pIgnoreCase, wxSizerFlags().Centre().Border(wxRIGHT, gap));
    filterRow->Add(pUnknownOnly, wxSizerFlags().Centre().Border(wxRIGHT, gap));
    filterRow->Add(pType, wxSizerFlags().Centre());
    auto* toggleRow = new wxBoxSizer(wxHORIZONTAL);
    toggleRow->Add(pBelow, wxSizerFlags().Centre().Border(wxRIGHT, gap * 4));
    toggleRow->Add(pChangedOnly, wxSizerFlags().Centre());
    auto* noteRow = new wxBoxSizer(wxHORIZONTAL);
    noteRow->Add(pShown, wxSizerFlags(1).Centre());
    noteRow->Add(pFilterNote, wxSizerFlags().Centre().Border(wxLEFT, gap));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(filterRow, wxSizerFlags().Expand().Border(wxALL, gap));
    column->Add(toggleRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    column->Add(noteRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    column->Add(pEntries, wxSizerFlags(1).Expand());
    column->Add(pStop, wxSizerFlags().Right().Border(wxALL, gap));
    right->SetSizer(column);
    pTree->SetMinSize(FromDIP(wxSize(240, -1)));
    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    sides->Add(pTree, wxSizerFlags().Expand());
    sides->Add(right, wxSizerFlags(1).Expand());
    body->SetSizer(sides);

    pTree->Bind(wxEVT_TREE_SEL_CHANGED, &TpBrowser::OnFolderChosen, this);
    pFilter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowFolder(); });
    pFilter->Bind(wxEVT_KEY_DOWN, &TpBrowser::OnFilterKey, this);
    for (wxCheckBox* toggle : {pIgnoreCase, pUnknownOnly, pBelow, pChangedOnly}) {
        toggle->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowFolder(); });
    }
    pType->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowFolder(); });
    pEntries->Bind(wxEVT_LIST_ITEM_SELECTED, &TpBrowser::OnRowsSelected, this);
    pEntries->Bind(wxEVT_LIST_ITEM_DESELECTED, &TpBrowser::OnRowsSelected, this);
    pEntries->Bind(wxEVT_LIST_COL_CLICK, &TpBrowser::OnColumnClicked, this);
    pEntries->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        gritwheel::GuardHandler(this, [this] { UnpackSelected(); });
    });
    pEntries->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        std::unique_ptr<wxMenu> menu(CreateActionsMenu(true));
        PopupMenu(menu.get());
    });
    pStop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopUnpack(); });

    const auto drop = [this](const wxArrayString& files) { return DropArchives(files); };
    SetDropTarget(new ArchiveDropTarget(drop));
    pEntries->SetDropTarget(new ArchiveDropTarget(drop));
    pTree->SetDropTarget(new ArchiveDropTarget(drop));
}

void TpBrowser::FillTree() {
    pTree->DeleteAllItems();
    pEntries->Reset(catalog_->RowCount());
    folderItems_.assign(catalog_->FolderCount(), wxTreeItemId());
    const gritwheel::CatalogFolder& root = catalog_->Folder(gritwheel::kCatalogRoot);
    folderItems_[gritwheel::kCatalogRoot] =
        pTree->AddRoot(FolderLabel(gritwheel::DisplayText(gritwheel::FilePart(archivePath_)), root),
                       -1, -1, new FolderData(gritwheel::kCatalogRoot));
    // Parents before their children, each child in the catalog's order.
    std::vector<gritwheel::CatalogFolderIndex> pending{gritwheel::kCatalogRoot};
    while (!pending.empty()) {
        const gritwheel::CatalogFolderIndex parent = pending.back();
        pending.pop_back();
        for (const gritwheel::CatalogFolderIndex child : catalog_->Children(parent)) {
            const gritwheel::CatalogFolder& folder = catalog_->Folder(child);
            folderItems_[child] = pTree->AppendItem(
                folderItems_[parent],
                FolderLabel(gritwheel::DisplayText(std::string(folder.Name)), folder), -1, -1,
                new FolderData(child));
            pending.push_back(child);
        }
    }
    folder_ = gritwheel::kCatalogRoot;
    pTree->Expand(folderItems_[folder_]);
    pTree->SelectItem(folderItems_[folder_]);
}

gritwheel::CatalogFolderIndex TpBrowser::FolderOfItem(const wxTreeItemId& item) const {
    const auto* data = item.IsOk() ? dynamic_cast<FolderData*>(pTree->GetItemData(item)) : nullptr;
    return data != nullptr ? data->Folder : gritwheel::kCatalogRoot;
}

wxTreeItemId TpBrowser::ItemOfFolder(const std::string& path) const {
    if (!catalog_) {
        return {};
    }
    for (gritwheel::CatalogFolderIndex folder = 0; folder < catalog_->FolderCount(); ++folder) {
        if (catalog_->FolderPath(folder) == path) {
            return folderItems_[folder];
        }
    }
    return {};
}

void TpBrowser::OnFolderChosen(wxTreeEvent& event) {
    const gritwheel::CatalogFolderIndex chosen = FolderOfItem(event.GetItem());
    if (chosen != folder_) {
        folder_ = chosen;
        ShowFolder();
    }
}

void TpBrowser::ShowFolder() {
    if (!catalog_) {
        return;
    }
    // The archive itself lists every entry in table order: the flat list is the tree's top.
    const bool all = folder_ == gritwheel::kCatalogRoot;
    const std::vector<gritwheel::CatalogRow> allRows =
        all ? catalog_->AllRows() : std::vector<gritwheel::CatalogRow>{};
    const std::span<const gritwheel::CatalogRow> rows =
        all ? std::span<const gritwheel::CatalogRow>(allRows)
            : catalog_->RowsOf(folder_, pBelow->GetValue());
    gritwheel::CatalogFilter filter;
    filter.Text = gritwheel::TypedBytes(pFilter->GetValue());
    filter.IgnoreCase = pIgnoreCase->GetValue();
    filter.UnknownOnly = pUnknownOnly->GetValue();
    if (const int type = pType->GetSelection(); type > 0) {
        filter.Type = kTypes[type - 1];
    }
    gritwheel::FilterOutcome outcome = gritwheel::FilterRows(*catalog_, rows, filter);
    pFilterNote->SetLabel(gritwheel::DisplayText(outcome.Error));
    if (marks_ && pChangedOnly->GetValue()) {
        outcome.Rows = gritwheel::MarkedRows(*marks_, outcome.Rows);
    }
    if (sortColumn_) {
        gritwheel::SortRows(*catalog_, outcome.Rows, *sortColumn_, sortDescending_);
    }
    const gritwheel::RowsTotal total = gritwheel::TotalOf(*catalog_, outcome.Rows);
    pShown->SetLabel(wxString::Format("%u of %u entries, %llu bytes", total.Entries,
                                      catalog_->RowCount(),
                                      static_cast<unsigned long long>(total.Bytes)));
    pEntries->ShowEntries(std::move(outcome.Rows));
    pShown->GetParent()->Layout();
    ShowStatus();
}

void TpBrowser::OnColumnClicked(wxListEvent& event) {
    const int clicked = event.GetColumn();
    if (clicked < 0 || clicked >= static_cast<int>(std::size(kColumns))) {
        return;
    }
    const gritwheel::CatalogColumn column = kColumns[clicked];
    // The same header again turns the order round.
    sortDescending_ = sortColumn_ == column && !sortDescending_;
    sortColumn_ = column;
    ShowFolder();
}

void TpBrowser::OnRowsSelected(wxListEvent& event) {
    event.Skip();
    ShowStatus();
}

void TpBrowser::OnFilterKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_DOWN && event.GetModifiers() == wxMOD_NONE &&
        pEntries->GetItemCount() > 0) {
        pEntries->SetFocus();
        pEntries->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        pEntries->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        pEntries->EnsureVisible(0);
        ShowStatus();
        return;
    }
    event.Skip();
}

void TpBrowser::OnCharHook(wxKeyEvent& event) {
    if (unpacking_ && event.GetKeyCode() == WXK_ESCAPE) {
        StopUnpack();
        return;
    }
    event.Skip();
}

void TpBrowser::ShowStatus() {
    if (!catalog_) {
        return;
    }
    pStatus->SetStatusText(gritwheel::PathText(archivePath_), 0);
    if (!unpacking_) {
        pStatus->SetStatusText(
            wxString::Format("%u entries, %s", catalog_->RowCount(),
                             catalog_->BigEndian() ? "big-endian" : "little-endian"),
            1);
    }
    std::uint64_t bytes = 0;
    const std::vector<gritwheel::CatalogRow> selected = pEntries->SelectedShownEntries();
    for (const gritwheel::CatalogRow row : selected) {
        bytes += catalog_->Size(row);
    }
    pStatus->SetStatusText(wxString::Format("%zu selected, %llu bytes", selected.size(),
                                            static_cast<unsigned long long>(bytes)),
                           2);
    EnableActions();
}

void TpBrowser::EnableActions() {
    const bool idle = !unpacking_ && catalog_ != nullptr;
    const bool any = idle && pEntries->GetSelectedItemCount() > 0;
    for (wxMenuItem* item : {UnpackSelected1, CopyName1, CopyHash1, CopyRows1, ShowHash1}) {
        item->Enable(any);
    }
    for (wxMenuItem* item : {UnpackFolder1, FindNames1, CompareWith1, Reload1}) {
        item->Enable(idle);
    }
}

wxString TpBrowser::CellText(gritwheel::CatalogRow row, long column) const {
    if (!catalog_ || row >= catalog_->RowCount()) {
        return {};
    }
    switch (column) {
    case 0:
        return gritwheel::DisplayText(catalog_->DisplayName(row));
    case 1:
        return gritwheel::HexText8(catalog_->Hash(row));
    case 2:
        return gritwheel::HexText8(catalog_->Offset(row));
    case 3:
        return wxString::Format("%u", catalog_->ZSize(row));
    case 4:
        return wxString::Format("%u", catalog_->Size(row));
    case 5: {
        const std::optional<gritwheel::EntryType> type = catalog_->Type(row);
        return type ? wxString(std::string(gritwheel::TypeName(*type))) : wxString();
    }
    default:
        return {};
    }
}

void TpBrowser::ForgetNames() {
    if (catalog_) {
        keptSelection_ = pEntries->SelectedEntries();
        keptFolder_ = catalog_->FolderPath(folder_);
    }
    pEntries->SetItemCount(0);
    pTree->DeleteAllItems();
    folderItems_.clear();
    catalog_.reset();
    // Marks belong to the rows as they were read.
    marks_.reset();
    pChangedOnly->SetValue(false);
    pChangedOnly->SetLabel("Added or c&hanged only");
    pChangedOnly->Disable();
    EnableActions();
}

void TpBrowser::Reload() {
    if (unpacking_) {
        return;
    }
    ForgetNames();
    catalog_ = std::make_unique<gritwheel::ArchiveCatalog>(archivePath_, main_.Base());
    FillTree();
    if (const wxTreeItemId item = ItemOfFolder(keptFolder_); item.IsOk()) {
        folder_ = FolderOfItem(item);
        pTree->SelectItem(item);
    }
    pEntries->RestoreSelection(keptSelection_);
    ShowFolder();
}

bool TpBrowser::DropArchives(const wxArrayString& files) {
    if (files.empty()) {
        return false;
    }
    std::vector<std::string> paths;
    for (const wxString& file : files) {
        paths.push_back(gritwheel::PathBytes(file));
    }
    // The drop ends first; each archive then opens as Browse opens it.
    main_.BrowseArchivesLater(paths);
    return true;
}

void TpBrowser::SelectAll() {
    if (wxWindow::FindFocus() == pFilter) {
        pFilter->SelectAll();
        return;
    }
    pEntries->SelectAllShown();
    ShowStatus();
}

void TpBrowser::FocusFilter() {
    pFilter->SetFocus();
    pFilter->SelectAll();
}

void TpBrowser::CopyText(const wxString& text) {
    wxClipboardLocker locker;
    if (!locker) {
        throw gritwheel::Error("The clipboard cannot be opened.");
    }
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Flush();
}

void TpBrowser::CopyNames() {
    if (wxWindow::FindFocus() == pFilter) {
        pFilter->Copy();
        return;
    }
    wxString text;
    for (const gritwheel::CatalogRow row : pEntries->SelectedShownEntries()) {
        text += gritwheel::DisplayText(catalog_->DisplayName(row)) + "\n";
    }
    if (!text.empty()) {
        CopyText(text);
    }
}

void TpBrowser::CopyHashes() {
    wxString text;
    for (const gritwheel::CatalogRow row : pEntries->SelectedShownEntries()) {
        text += gritwheel::HexText8(catalog_->Hash(row)) + "\n";
    }
    if (!text.empty()) {
        CopyText(text);
    }
}

void TpBrowser::CopyRows() {
    const std::vector<gritwheel::CatalogRow> rows = pEntries->SelectedShownEntries();
    if (!rows.empty()) {
        CopyText(wxString::FromUTF8(gritwheel::RowsAsTsv(*catalog_, rows)));
    }
}

void TpBrowser::CompareWith() {
    if (!catalog_ || unpacking_ || main_.Busy()) {
        return;
    }
    wxFileDialog dialog(this, "Compare with an older archive or saved listing",
                        wxPathOnly(gritwheel::PathText(archivePath_)), "",
                        wxString("Gritwheel Archives (*.XPAC)|") + gritwheel::kArchivePattern +
                            "|Saved listings (*.json)|*.json|All files|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "CompareDialog");
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    const std::string older =
        gritwheel::PathBytes(ChosenComparison ? ChosenComparison() : dialog.GetPath());
    main_.RunBrowserWork([this, &older] {
        gritwheel::GuardHandler(this, [this, &older] {
            gritwheel::CompareMarks marks = gritwheel::CompareWith(*catalog_, older);
            std::size_t added = 0;
            std::size_t changed = 0;
            for (const gritwheel::RowMark mark : marks.Marks) {
                added += mark == gritwheel::RowMark::Added ? 1 : 0;
                changed += mark == gritwheel::RowMark::Changed ? 1 : 0;
            }
            marks_ = std::move(marks);
            pChangedOnly->SetLabel(wxString::Format(
                "Added or c&hanged only (%zu added, %zu changed)", added, changed));
            pChangedOnly->Enable();
            ShowFolder();
        });
    });
}

void TpBrowser::ShowHash() {
    const std::vector<gritwheel::CatalogRow> rows = pEntries->SelectedShownEntries();
    if (rows.empty()) {
        return;
    }
    main_.ShowHashOf(gritwheel::DisplayText(catalog_->Name(rows.front())));
}

void TpBrowser::FindNames() {
    const std::string path = archivePath_;
    BrowserHost& main = main_;
    main.RunBrowserWork([this, &main, path] {
        gritwheel::GuardHandler(this, [&main, &path] { main.FindNamesIn(path); });
    });
}

void TpBrowser::UnpackSelected() {
    UnpackRows(pEntries->SelectedShownEntries());
}

void TpBrowser::UnpackFolder() {
    const std::span<const gritwheel::CatalogRow> rows = catalog_->RowsOf(folder_, true);
    UnpackRows({rows.begin(), rows.end()});
}

void TpBrowser::UnpackRows(const std::vector<gritwheel::CatalogRow>& rows) {
    if (rows.empty() || unpacking_ || main_.Busy()) {
        return;
    }
    wxDirDialog folders(this, "Unpack into", wxPathOnly(gritwheel::PathText(archivePath_)),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "UnpackFolder");
    if (folders.ShowModal() != wxID_OK) {
        return;
    }
    const std::string folder =
        gritwheel::PathBytes(ChosenFolder ? ChosenFolder() : folders.GetPath());
    const wxString caption = GetTitle();
    main_.RunBrowserWork([this, &rows, &folder, &caption] {
        unpacking_ = true;
        stopAsked_ = false;
        runDone_ = 0;
        runCount_ = static_cast<std::uint32_t>(rows.size());
        pStop->Show();
        pStop->GetParent()->Layout();
        EnableActions();
        const auto ended = [this](TpBrowser*) {
            unpacking_ = false;
            pStop->Hide();
            pStop->GetParent()->Layout();
            EnableActions();
        };
        const std::unique_ptr<TpBrowser, decltype(ended)> endOfRun(this, ended);
        try {
            gritwheel::UnpackRows(*catalog_, rows, folder, *this,
                                  {.Jobs = gritwheel::DefaultJobCount()});
        } catch (const UnpackStopped& stopped) {
            SetTitle(caption + " - " + stopped.what());
            pStatus->SetStatusText(stopped.what(), 1);
            return;
        } catch (...) {
            SetTitle(caption);
            throw;
        }
        SetTitle(caption);
    });
    if (closeAfterRun_) {
        Close(true);
    }
}

void TpBrowser::StopUnpack() {
    if (unpacking_) {
        stopAsked_ = true;
    }
}

void TpBrowser::OnClose(wxCloseEvent& event) {
    if (unpacking_ && event.CanVeto()) {
        // The run stops after its entry and the window closes then.
        closeAfterRun_ = true;
        stopAsked_ = true;
        event.Veto();
        return;
    }
    event.Skip();
}

void TpBrowser::LetRunEventsRun() {
    if (pump_.LetEventsRun()) {
        const wxString progress =
            wxString::Format("Unpacking %u of %u entries", runDone_, runCount_);
        pStatus->SetStatusText(progress, 1);
    }
    if (stopAsked_) {
        throw UnpackStopped(gritwheel::StoppedText(runDone_, runCount_));
    }
}

void TpBrowser::EntryStarting(const gritwheel::EntryReport&) {
    LetRunEventsRun();
}

void TpBrowser::BytesDone(std::uint64_t, std::uint64_t) {
    LetRunEventsRun();
}

void TpBrowser::EntryDone(const gritwheel::EntryReport&) {
    ++runDone_;
    LetRunEventsRun();
}

void TpBrowser::EntrySkipped(const gritwheel::EntryReport&) {
    LetRunEventsRun();
}

void TpBrowser::RunEnded(gritwheel::RunOutcome outcome) {
    switch (outcome) {
    case gritwheel::RunOutcome::Rejected:
        gritwheel::ShowStandardErrorBox(this, gritwheel::kInvalidArchiveText);
        return;
    case gritwheel::RunOutcome::Failed:
        return;
    case gritwheel::RunOutcome::Completed: {
        pStatus->SetStatusText("", 1);
        ShowStatus();
        wxMessageDialog box(this, gritwheel::kUnpackedText, "Information",
                            wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
        return;
    }
    }
}

namespace gritwheel {

TpBrowser* OpenBrowser(BrowserHost& main, const std::string& archivePath) {
    EventPump pump;
    auto catalog = std::make_unique<ArchiveCatalog>(archivePath, main.Base(),
                                                    [&pump](std::uint32_t, std::uint32_t) {
                                                        pump.LetEventsRun();
                                                        return true;
                                                    });
    auto* browser = new TpBrowser(main, std::move(catalog));
    browser->Show();
    browser->pEntries->SetFocus();
    return browser;
}

std::vector<TpBrowser*> OpenBrowsers() {
    std::vector<TpBrowser*> browsers;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* browser = dynamic_cast<TpBrowser*>(window);
            browser != nullptr && !wxPendingDelete.Member(browser)) {
            browsers.push_back(browser);
        }
    }
    return browsers;
}

std::string StoppedText(std::uint32_t done, std::uint32_t count) {
    return "Stopped after " + std::to_string(done) + " of " + std::to_string(count) + " entries";
}

} // namespace gritwheel
