#pragma once

#include "BrowserHost.h"
#include "EventPump.h"
#include "TpEntryList.h"
#include "catalog/ArchiveCatalog.h"
#include "catalog/CatalogSort.h"
#include "xpac/UnpackRun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

// A window that shows what one archive holds without unpacking it: its folder tree with each
// folder's entries and bytes, and a list of the entries of the folder chosen that a filter
// narrows and a column sorts. Several may be open at once, one per archive; each reads its
// archive and writes nothing unless asked to unpack.
class TpBrowser : public wxFrame, private gritwheel::UnpackSink {
public:
    // Shows the catalog; `main` outlives the window, which it closes with itself.
    TpBrowser(BrowserHost& main, std::unique_ptr<gritwheel::ArchiveCatalog> catalog);

    wxMenuBar* pMenu = nullptr;
    wxMenuItem* Reload1 = nullptr;
    wxMenuItem* Close1 = nullptr;
    wxMenuItem* Find1 = nullptr;
    wxMenuItem* SelectAll1 = nullptr;
    wxMenuItem* CopyName1 = nullptr;
    wxMenuItem* CopyHash1 = nullptr;
    wxMenuItem* UnpackSelected1 = nullptr;
    wxMenuItem* UnpackFolder1 = nullptr;
    wxMenuItem* ShowHash1 = nullptr;
    wxMenuItem* FindNames1 = nullptr;
    wxTreeCtrl* pTree = nullptr;
    wxTextCtrl* pFilter = nullptr;
    wxStaticText* pFilterNote = nullptr;
    wxCheckBox* pIgnoreCase = nullptr;
    wxCheckBox* pUnknownOnly = nullptr;
    wxChoice* pType = nullptr;
    wxCheckBox* pBelow = nullptr;
    wxStaticText* pShown = nullptr;
    TpEntryList* pEntries = nullptr;
    wxButton* pStop = nullptr;
    wxStatusBar* pStatus = nullptr;

    // The folder chosen in Unpack's folder dialog; the GTK dialog keeps its choice to itself
    // when a test answers it, so tests put it here.
    std::function<wxString()> ChosenFolder;

    const gritwheel::ArchiveCatalog& Catalog() const { return *catalog_; }
    const std::string& ArchivePath() const { return archivePath_; }
    // The folder of a tree item.
    gritwheel::CatalogFolderIndex FolderOfItem(const wxTreeItemId& item) const;
    // The tree item of the folder at this path ("" for the root); invalid when there is none.
    wxTreeItemId ItemOfFolder(const std::string& path) const;
    // True while an unpack started here runs.
    bool Unpacking() const { return unpacking_; }

    // Reads the archive again with the name base as it is now; the folder, the filter and the
    // selection stay where the archive still has them.
    void Reload();
    // The name base is about to be read again: nothing of the catalog is drawn until Reload.
    void ForgetNames();
    // Archives dropped on the window open in browsers of their own.
    bool DropArchives(const wxArrayString& files);

    // The actions, as their menu items run them.
    void UnpackSelected();
    void UnpackFolder();
    void CopyNames();
    void CopyHashes();
    void ShowHash();
    void FindNames();
    void SelectAll();
    void FocusFilter();
    // Asks the unpack in progress to stop after the entry it is at.
    void StopUnpack();

private:
    void CreateMenu();
    wxMenu* CreateActionsMenu(bool forContext);
    void CreateControls();
    void FillTree();
    // Lists the chosen folder's entries through the filter, in the order sorted.
    void ShowFolder();
    void ShowStatus();
    void EnableActions();
    wxString CellText(gritwheel::CatalogRow row, long column) const;
    void OnFolderChosen(wxTreeEvent& event);
    void OnRowsSelected(wxListEvent& event);
    void OnColumnClicked(wxListEvent& event);
    void OnFilterKey(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    // Unpacks these rows below a folder the user chooses.
    void UnpackRows(const std::vector<gritwheel::CatalogRow>& rows);
    void CopyText(const wxString& text);

    void EntryStarting(const gritwheel::EntryReport& report) override;
    void BytesDone(std::uint64_t done, std::uint64_t total) override;
    void EntryDone(const gritwheel::EntryReport& report) override;
    void EntrySkipped(const gritwheel::EntryReport& report) override;
    void RunEnded(gritwheel::RunOutcome outcome) override;
    // Lets events run during the unpack, and ends it once Stop was asked for.
    void LetRunEventsRun();

    BrowserHost& main_;
    std::string archivePath_;
    std::unique_ptr<gritwheel::ArchiveCatalog> catalog_;
    gritwheel::CatalogFolderIndex folder_ = gritwheel::kCatalogRoot;
    std::vector<wxTreeItemId> folderItems_;
    // What ForgetNames kept for Reload: the selected rows and the chosen folder's path.
    std::vector<gritwheel::CatalogRow> keptSelection_;
    std::string keptFolder_;
    std::optional<gritwheel::CatalogColumn> sortColumn_;
    bool sortDescending_ = false;
    gritwheel::EventPump pump_;
    bool unpacking_ = false;
    bool stopAsked_ = false;
    bool closeAfterRun_ = false;
    std::uint32_t runDone_ = 0;
    std::uint32_t runCount_ = 0;
};

namespace gritwheel {

// Opens the archive at `archivePath` (absolute) in a browser window of its own and shows it.
// The archive's errors go on to the caller, with no window made.
TpBrowser* OpenBrowser(BrowserHost& main, const std::string& archivePath);

// The open browser windows.
std::vector<TpBrowser*> OpenBrowsers();

// "Stopped after K of N entries": what an unpack stopped from a browser says.
std::string StoppedText(std::uint32_t done, std::uint32_t count);

} // namespace gritwheel
