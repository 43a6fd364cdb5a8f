#pragma once

#include "BrowserHost.h"
#include "EventPump.h"
#include "PackFolder.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"
#include "xpac/UnpackRun.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/containr.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

class TpAbout;
class TpBar;
class TpReport;

#ifdef __WXMSW__
// wxMSW walks the Tab order only inside a window that keeps a control container, and a frame
// does not; the controls sit on the frame itself, as on a form.
using TpMainFrame = wxNavigationEnabled<wxFrame>;
#else
using TpMainFrame = wxFrame;
#endif

// The main window. It is also the unpack run's sink: the run reports its entries to it.
class TpMain : public TpMainFrame, public BrowserHost, private gritwheel::UnpackSink {
public:
    // Creates the window hidden and runs FormCreate. The name list is looked for below
    // programFolder, which ends in the path separator.
    TpMain(gritwheel::HashLibrary hashLibrary, std::string programFolder);
    ~TpMain() override;

    wxMenuBar* pMenu = nullptr;
    wxMenu* File1 = nullptr;
    wxMenuItem* Open1 = nullptr;
    wxMenuItem* UnpackTo1 = nullptr;
    wxMenuItem* Browse1 = nullptr;
    wxMenuItem* N1 = nullptr;
    wxMenuItem* Exit1 = nullptr;
    wxMenu* ools1 = nullptr;
    wxMenuItem* ReloadBase1 = nullptr;
    wxMenuItem* FindNames1 = nullptr;
    wxMenuItem* PackFolder1 = nullptr;
    wxMenu* Help1 = nullptr;
    wxMenuItem* About1 = nullptr;
    TpBar* pBar = nullptr;
    wxTextCtrl* pHashString = nullptr;
    wxTextCtrl* pStrHash = nullptr;
    TpReport* pReport = nullptr;
    wxFileDialog* OD = nullptr;
    // Created by start-up after this window; owned by it as a child.
    TpAbout* pAbout = nullptr;

    // Gives the path chosen in OD, and in turn in Pack Folder's dialogs, after it returned OK.
    // The GTK dialog keeps its choice to itself when a test answers it, so tests put the path in
    // here.
    std::function<wxString()> ChosenPath;
    // The same for the folder chosen in Unpack To's folder dialog.
    std::function<wxString()> ChosenFolder;

    // True while a name-base build or an unpack run is under way.
    bool Working() const { return working_; }
    // True once Exit or closing was asked for during work.
    bool Ending() const { return ending_; }
    // The last unpack run's archive and the tree it wrote.
    const gritwheel::UnpackedTree& LastUnpacked() const { return lastUnpacked_; }

    // Unpacks the archive at `path` exactly as File > Open does once it is chosen in the dialog:
    // for the archive the program was started with. A relative path is taken from the current
    // folder.
    void OpenGivenArchive(const std::string& path);
    // OpenGivenArchive for each in turn, each run after the last has ended; stops when the
    // program is ending.
    void OpenGivenArchives(const std::vector<std::string>& paths);
    // Files dropped on the window: opened in turn once the drop is over. False, and nothing
    // opened, while work is under way.
    bool DropArchives(const wxArrayString& files);
    // Opens each archive in a browser window of its own; one that cannot be read says why in
    // the standard error box and opens none.
    void BrowseArchives(const std::vector<std::string>& paths);

    // The name base the browsers resolve names through; Reload Base reads it again and the open
    // browsers follow.
    const gritwheel::NameBase& Base() const override { return base_; }
    bool Busy() const override { return working_; }
    bool RunBrowserWork(const std::function<void()>& work) override;
    void ShowHashOf(const wxString& text) override;
    void FindNamesIn(const std::string& archivePath) override;
    void BrowseArchivesLater(const std::vector<std::string>& paths) override;

    void FormCreate();
    void pHashStringChange(wxCommandEvent& event);
    void Exit1Click(wxCommandEvent& event);
    void Open1Click(wxCommandEvent& event);
    void UnpackTo1Click(wxCommandEvent& event);
    void Browse1Click(wxCommandEvent& event);
    void About1Click(wxCommandEvent& event);
    void ReloadBase1Click(wxCommandEvent& event);
    void FindNames1Click(wxCommandEvent& event);
    void PackFolder1Click(wxCommandEvent& event);

private:
    void CreateMenu();
    void CreateControls();
    void LoadNameBase();
    // The open browsers read their names again.
    void ReloadBrowsers();
    void FindNames();
    void UnpackRun();
    void UnpackToRun();
    // Shows the open dialog; the path chosen, or empty when it was cancelled.
    wxString ChooseArchive();
    // The run on a path chosen in the dialog or given at start-up; `chosen` is its display form.
    // The output root goes below outputFolder, or beside the archive when that is empty.
    void UnpackChosen(const wxString& chosen, const std::string& archivePath,
                      const std::string& outputFolder = {});
    // The commands that start work are greyed while work is under way.
    void EnableStartingCommands(bool enable);
    // Panel 1 during a run: the entry, its progress while a long one is copied, or the note
    // that the program ends after the run.
    wxString RunPanelText() const;
    // Runs a long piece of work as the one in progress; Exit asked for meanwhile ends the
    // program once it is done.
    template <typename Work> void RunWork(Work&& work);
    void OnClose(wxCloseEvent& event);
    void ShowBox(const wxString& text, const wxString& caption, long icon);

    void EntryStarting(const gritwheel::EntryReport& report) override;
    void BytesDone(std::uint64_t done, std::uint64_t total) override;
    // Shows the run's progress and lets events run, at most as often as the pump allows.
    void LetRunEventsRun();
    void EntryDone(const gritwheel::EntryReport& report) override;
    void RunEnded(gritwheel::RunOutcome outcome) override;
    // Brings the caption, panel 1 and the report view up to the run's last entry; the run
    // changes them per entry but the window only shows them when events run.
    void ShowRunProgress();

    gritwheel::HashLibrary hashLibrary_;
    std::string programFolder_;
    gritwheel::NameBase base_;
    gritwheel::EventPump pump_;
    // When the run's progress was last drawn: drawing the list, bar and caption costs far more
    // than a turn of the event loop, so progress is drawn less often than events run.
    std::chrono::steady_clock::time_point progressShownAt_{};
    bool working_ = false;
    bool ending_ = false;
    wxString lastChosenPath_;
    // The archive of the last run, whose unknown entries Find Names works on; empty before one.
    std::string lastArchivePath_;
    // That archive and where its run wrote, for the folder Pack Folder offers.
    gritwheel::UnpackedTree lastUnpacked_;

    // The run in progress, as last reported.
    std::string runFileName_;
    std::string runEntryName_;
    std::uint32_t runIndex_ = 0;
    std::uint32_t runCount_ = 0;
    bool runProgressPending_ = false;
    bool runInProgress_ = false;
    // The percentage of the current entry copied so far, shown for long entries; -1 for none.
    int runEntryPercent_ = -1;
};
