#include "uMain.h"

#include "AppFont.h"
#include "AppTexts.h"
#include "ArchiveDropTarget.h"
#include "DisplayText.h"
#include "FormFace.h"
#include "MainIcon.h"
#include "PackFolder.h"
#include "ReadOnlyEdit.h"
#include "StandardErrorBox.h"
#include "TpBar.h"
#include "TpBrowser.h"
#include "TpReport.h"
#include "platform/PathParts.h"
#include "recovery/ListAppend.h"
#include "uAbout.h"
#include "uFindNames.h"
#include "xpac/OutputNames.h"
#include "xpac/RunTexts.h"
#include "xpac/Version.h"

#include <algorithm>
#include <memory>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

namespace {

enum MenuId {
    kOpen1 = wxID_HIGHEST + 1,
    kExit1,
    kReloadBase1,
    kAbout1,
    kUnpackTo1,
    kFindNames1,
    kPackFolder1,
    kBrowse1
};

// An entry this long shows how much of it is copied.
constexpr std::uint64_t kLongEntryBytes = std::uint64_t{64} << 20;

// Ten pictures a second keep the counters moving.
constexpr std::chrono::milliseconds kProgressInterval{100};

constexpr long kFixedBorder =
    wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCAPTION | wxCLOSE_BOX | wxCLIP_CHILDREN;
#ifdef __WXGTK__
// GTK shrinks a window that cannot be resized to a smaller screen, and its status bar then lies
// over the report; one that can, within a smallest and a largest size, keeps its size. wx sets
// those sizes only for a window created resizable, so it is created so and made fixed after.
constexpr long kCreationBorder = kFixedBorder | wxRESIZE_BORDER;
#else
constexpr long kCreationBorder = kFixedBorder;
#endif

std::string CaptionWithFile(const std::string& fileName) {
    return std::string(gritwheel::kAppTitle) + " - [" + fileName + "]";
}

} // namespace

TpMain::TpMain(gritwheel::HashLibrary hashLibrary, std::string programFolder)
    : hashLibrary_(std::move(hashLibrary)), programFolder_(std::move(programFolder)) {
    Create(nullptr, wxID_ANY, "pMain", wxDefaultPosition, wxDefaultSize, kCreationBorder, "pMain");
    SetIcon(gritwheel::MainIcon());
    // Controls created from here on take the window's font; the status bar is given its own.
    SetFont(gritwheel::AppFont(8));
    gritwheel::UseFormFace(*this);
    CreateMenu();
    CreateControls();
    Bind(wxEVT_CLOSE_WINDOW, &TpMain::OnClose, this);
    FormCreate();
}

void TpMain::CreateMenu() {
    pMenu = new wxMenuBar;
    File1 = new wxMenu;
    Open1 = File1->Append(kOpen1, "&Open");
    UnpackTo1 = File1->Append(kUnpackTo1, "&Unpack To...");
    Browse1 = File1->Append(kBrowse1, "&Browse...");
    N1 = File1->AppendSeparator();
    Exit1 = File1->Append(kExit1, "&Exit");
    ools1 = new wxMenu;
    ReloadBase1 = ools1->Append(kReloadBase1, "&Reload Base");
    FindNames1 = ools1->Append(kFindNames1, "&Find Names...");
    PackFolder1 = ools1->Append(kPackFolder1, "&Pack Folder...");
    Help1 = new wxMenu;
    About1 = Help1->Append(kAbout1, "&About");
    pMenu->Append(File1, "&File");
    pMenu->Append(ools1, "&Tools");
    pMenu->Append(Help1, "&Help");
    SetMenuBar(pMenu);
    Bind(wxEVT_MENU, &TpMain::Open1Click, this, kOpen1);
    Bind(wxEVT_MENU, &TpMain::UnpackTo1Click, this, kUnpackTo1);
    Bind(wxEVT_MENU, &TpMain::Browse1Click, this, kBrowse1);
    Bind(wxEVT_MENU, &TpMain::Exit1Click, this, kExit1);
    Bind(wxEVT_MENU, &TpMain::ReloadBase1Click, this, kReloadBase1);
    Bind(wxEVT_MENU, &TpMain::FindNames1Click, this, kFindNames1);
    Bind(wxEVT_MENU, &TpMain::About1Click, this, kAbout1);
    Bind(wxEVT_MENU, &TpMain::PackFolder1Click, this, kPackFolder1);
}

void TpMain::CreateControls() {
    pBar = new TpBar(this);
    SetStatusBar(pBar);
    // The menus carry no help texts; the toolkit's help would blank the record count instead.
    SetStatusBarPane(-1);

    // Created in focus order: pHashString, pStrHash, pReport.
    pHashString = new wxTextCtrl(this, wxID_ANY, "", FromDIP(wxPoint(8, 8)),
                                 FromDIP(wxSize(561, 21)), 0, wxDefaultValidator, "pHashString");
    pStrHash =
        new gritwheel::ReadOnlyEdit(this, wxID_ANY, "", FromDIP(wxPoint(576, 8)),
                                    FromDIP(wxSize(89, 21)), 0, wxDefaultValidator, "pStrHash");
    pReport = new TpReport(this);
    pReport->SetSize(wxRect(FromDIP(wxPoint(8, 38)), FromDIP(wxSize(657, 400))));
    pHashString->Bind(wxEVT_TEXT, &TpMain::pHashStringChange, this);
    // The report covers most of the window; a drop on either opens the archives.
    const auto drop = [this](const wxArrayString& files) { return DropArchives(files); };
    SetDropTarget(new ArchiveDropTarget(drop));
    pReport->SetDropTarget(new ArchiveDropTarget(drop));

    OD = new wxFileDialog(this, "Open XPAC archive", "", "",
                          wxString("Gritwheel Archives (*.XPAC)|") + gritwheel::kArchivePattern,
                          wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "OD");
    OD->SetFilterIndex(0);

    // The client area holds the controls; the status bar below them adds its own height.
    SetClientSize(FromDIP(wxSize(673, 443)));
    // Its smallest and largest sizes are its own: so it keeps them on a smaller screen too.
    SetSizeHints(GetSize(), GetSize());
    SetWindowStyleFlag(kFixedBorder);
}

void TpMain::FormCreate() {
    SetTitle(gritwheel::kAppTitle);
    pBar->SetPanelText(2, gritwheel::kVersionText);
    // Not yet shown: the box belongs to no window, as at start-up.
    RunWork([this] { gritwheel::GuardHandler(nullptr, [this] { LoadNameBase(); }); });
}

template <typename Work> void TpMain::RunWork(Work&& work) {
    if (working_) {
        return;
    }
    working_ = true;
    EnableStartingCommands(false);
    const auto done = [this](TpMain*) {
        working_ = false;
        EnableStartingCommands(true);
        if (ending_) {
            Close(true);
        }
    };
    const std::unique_ptr<TpMain, decltype(done)> endOfWork(this, done);
    work();
}

void TpMain::EnableStartingCommands(bool enable) {
    for (wxMenuItem* item : {Open1, UnpackTo1, Browse1, ReloadBase1, PackFolder1}) {
        item->Enable(enable);
    }
    // Find Names needs an archive of a run.
    FindNames1->Enable(enable && !lastArchivePath_.empty());
}

void TpMain::LoadNameBase() {
    // The browsers' names are the base's own lines, which the reading replaces.
    for (TpBrowser* browser : gritwheel::OpenBrowsers()) {
        browser->ForgetNames();
    }
    const std::size_t records = gritwheel::LoadNameBase(
        base_, gritwheel::ListFilePathIn(programFolder_),
        [this](const std::string& text) { return hashLibrary_.Hash(text); },
        [this] { pump_.LetEventsRun(); });
    pBar->SetPanelText(0, wxString::Format("Base Records: %zu", records));
    ReloadBrowsers();
}

void TpMain::ReloadBrowsers() {
    for (TpBrowser* browser : gritwheel::OpenBrowsers()) {
        gritwheel::GuardHandler(browser, [browser] { browser->Reload(); });
    }
}

TpMain::~TpMain() {
    // A browser resolves names through this window's base.
    for (TpBrowser* browser : gritwheel::OpenBrowsers()) {
        delete browser;
    }
}

void TpMain::pHashStringChange(wxCommandEvent&) {
    gritwheel::GuardHandler(this, [this] {
        const std::string text = gritwheel::HashCalculatorText(
            [this](const std::string& hashed) { return hashLibrary_.Hash(hashed); },
            gritwheel::TypedBytes(pHashString->GetValue()));
        pStrHash->ChangeValue(text);
    });
}

void TpMain::Exit1Click(wxCommandEvent&) {
    Close();
}

void TpMain::OnClose(wxCloseEvent& event) {
    if (working_ && event.CanVeto()) {
        // The work in progress ends the program when it is done.
        ending_ = true;
        event.Veto();
        if (runInProgress_) {
            pBar->SetPanelText(1, wxString::FromUTF8(gritwheel::kExitingText));
        }
        return;
    }
    event.Skip();
}

void TpMain::Open1Click(wxCommandEvent&) {
    RunWork([this] { gritwheel::GuardHandler(this, [this] { UnpackRun(); }); });
}

void TpMain::About1Click(wxCommandEvent&) {
    gritwheel::GuardHandler(this, [this] { pAbout->ShowAboutBox(); });
}

void TpMain::ReloadBase1Click(wxCommandEvent&) {
    RunWork([this] { gritwheel::GuardHandler(this, [this] { LoadNameBase(); }); });
}

void TpMain::FindNames1Click(wxCommandEvent&) {
    RunWork([this] { gritwheel::GuardHandler(this, [this] { FindNames(); }); });
}

void TpMain::FindNames() {
    if (!lastArchivePath_.empty()) {
        FindNamesIn(lastArchivePath_);
    }
}

void TpMain::FindNamesIn(const std::string& archivePath) {
    gritwheel::DiscoveryRequest request;
    request.Archives = {archivePath};
    request.Threads = gritwheel::DefaultSearchThreadCount();
    // Called on this thread while the search waits for its workers.
    request.Progress = [this](const gritwheel::SearchProgress&) { pump_.LetEventsRun(); };
    // The routine depends on the text alone and keeps no state between calls.
    const gritwheel::DiscoveryResult result =
        gritwheel::Discover(base_, hashLibrary_.Routine(), request);
    if (ending_) {
        // Exit during the search: the program ends now, without asking about the names.
        return;
    }
    const gritwheel::AppendChoice listed =
        gritwheel::ChooseNamesToAppend(result.Found, base_.Lines, false);
    const std::string listPath = gritwheel::ListFilePathIn(programFolder_);
    TpFindNames dialog(this, archivePath, result.UnknownHashes, result.Found, listed.Names,
                       [&listPath](const std::vector<std::string>& names) {
                           return gritwheel::AppendLinesToList(listPath, names);
                       });
    dialog.ShowModal();
    if (dialog.AddedCount() > 0) {
        LoadNameBase();
    }
}

void TpMain::PackFolder1Click(wxCommandEvent&) {
    RunWork([this] {
        gritwheel::GuardHandler(this, [this] {
            const gritwheel::HashRoutine hash = [this](const std::string& text) {
                return hashLibrary_.Hash(text);
            };
            gritwheel::PackFolderRun(*this, *pBar, base_, hash, pump_, lastUnpacked_, ChosenPath);
        });
    });
}

void TpMain::ShowBox(const wxString& text, const wxString& caption, long icon) {
    wxMessageDialog box(this, text, caption, wxOK | icon | wxCENTRE);
    box.ShowModal();
}

void TpMain::Browse1Click(wxCommandEvent&) {
    RunWork([this] {
        gritwheel::GuardHandler(this, [this] {
            wxFileDialog dialog(
                this, "Browse XPAC archive", gritwheel::PathText(programFolder_), "",
                wxString("Gritwheel Archives (*.XPAC)|") + gritwheel::kArchivePattern,
                wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "BrowseDialog");
            if (dialog.ShowModal() != wxID_OK) {
                return;
            }
            const std::string path =
                gritwheel::PathBytes(ChosenPath ? ChosenPath() : dialog.GetPath());
            // The dialog's work ends first; the archive then opens as --browse opens it.
            CallAfter([this, path] { BrowseArchives({path}); });
        });
    });
}

void TpMain::BrowseArchives(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (ending_ || wxPendingDelete.Member(this)) {
            return;
        }
        RunWork([this, &path] {
            gritwheel::GuardHandler(this, [this, &path] {
                gritwheel::OpenBrowser(*this, gritwheel::AbsolutePath(path));
            });
        });
    }
}

bool TpMain::RunBrowserWork(const std::function<void()>& work) {
    if (working_) {
        return false;
    }
    RunWork(work);
    return true;
}

void TpMain::ShowHashOf(const wxString& text) {
    pHashString->SetValue(text);
    Raise();
}

void TpMain::BrowseArchivesLater(const std::vector<std::string>& paths) {
    CallAfter([this, paths] { BrowseArchives(paths); });
}

void TpMain::UnpackTo1Click(wxCommandEvent&) {
    RunWork([this] { gritwheel::GuardHandler(this, [this] { UnpackToRun(); }); });
}

wxString TpMain::ChooseArchive() {
    // The program's folder every time: a full path would take the dialog to its own folder.
    // The last archive's name is offered only where it lies.
    const wxString programFolder = gritwheel::PathText(programFolder_);
    OD->SetDirectory(programFolder);
    const wxFileName last(lastChosenPath_);
    OD->SetFilename(last.IsOk() && last.GetPath() == wxFileName::DirName(programFolder).GetPath()
                        ? last.GetFullName()
                        : wxString());
    if (OD->ShowModal() != wxID_OK) {
        return {};
    }
    return ChosenPath ? ChosenPath() : OD->GetPath();
}

void TpMain::UnpackRun() {
    const wxString chosen = ChooseArchive();
    if (!chosen.empty()) {
        UnpackChosen(chosen, gritwheel::PathBytes(chosen));
    }
}

void TpMain::UnpackToRun() {
    const wxString chosen = ChooseArchive();
    if (chosen.empty()) {
        return;
    }
    wxDirDialog folders(this, "Unpack XPAC archive into", wxFileName(chosen).GetPath(),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "UnpackFolder");
    if (folders.ShowModal() != wxID_OK) {
        return;
    }
    const wxString folder = ChosenFolder ? ChosenFolder() : folders.GetPath();
    UnpackChosen(chosen, gritwheel::PathBytes(chosen), gritwheel::PathBytes(folder));
}

void TpMain::OpenGivenArchive(const std::string& path) {
    RunWork([this, &path] {
        gritwheel::GuardHandler(this, [this, &path] {
            // The dialog gives full paths; so does this, before the run moves the current folder.
            const std::string archivePath = gritwheel::AbsolutePath(path);
            UnpackChosen(gritwheel::PathText(archivePath), archivePath);
        });
    });
}

void TpMain::OpenGivenArchives(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (ending_ || wxPendingDelete.Member(this)) {
            return;
        }
        OpenGivenArchive(path);
    }
}

bool TpMain::DropArchives(const wxArrayString& files) {
    if (working_ || files.empty()) {
        return false;
    }
    std::vector<std::string> paths;
    for (const wxString& file : files) {
        paths.push_back(gritwheel::PathBytes(file));
    }
    // The drop ends first; the runs then go as the archives given at start-up do.
    CallAfter([this, paths] { OpenGivenArchives(paths); });
    return true;
}

void TpMain::UnpackChosen(const wxString& chosen, const std::string& archivePath,
                          const std::string& outputFolder) {
    lastChosenPath_ = chosen;
    lastArchivePath_ = archivePath;
    lastUnpacked_ = {archivePath, outputFolder.empty()
                                      ? gritwheel::OutRoot(archivePath)
                                      : gritwheel::OutRootIn(outputFolder, archivePath)};
    const wxString chosenFolder = wxFileName(chosen).GetPath();
    if (wxFileName::DirExists(chosenFolder)) {
        wxSetWorkingDirectory(chosenFolder);
    }

    pReport->ClearRows();
    pBar->SetPanelText(1, "");
    runFileName_ = gritwheel::FilePart(archivePath);
    runProgressPending_ = false;
    runEntryPercent_ = -1;
    SetTitle(gritwheel::DisplayText(CaptionWithFile(runFileName_)));
    runInProgress_ = true;
    const auto ended = [this](TpMain*) { runInProgress_ = false; };
    const std::unique_ptr<TpMain, decltype(ended)> endOfRun(this, ended);
    const gritwheel::UnpackOptions options{.Jobs = gritwheel::DefaultJobCount()};
    if (outputFolder.empty()) {
        gritwheel::UnpackArchive(archivePath, base_, *this, options);
    } else {
        gritwheel::UnpackArchiveInto(archivePath, outputFolder, base_, *this, options);
    }
}

void TpMain::EntryStarting(const gritwheel::EntryReport& report) {
    runIndex_ = report.Index;
    runCount_ = report.Count;
    runEntryName_ = report.Name;
    runEntryPercent_ = -1;
    runProgressPending_ = true;
    pReport->AddRow(
        {report.Name, report.Entry.DataOffset, report.Entry.ZSize, report.Entry.DataSize});
}

void TpMain::BytesDone(std::uint64_t done, std::uint64_t total) {
    // Inside one long entry the window stays live as between entries; a very long one shows
    // how far its copy is.
    if (total > kLongEntryBytes) {
        const int percent = static_cast<int>(done * 100 / total);
        if (percent != runEntryPercent_) {
            runEntryPercent_ = percent;
            runProgressPending_ = true;
        }
    }
    LetRunEventsRun();
}

void TpMain::EntryDone(const gritwheel::EntryReport&) {
    if (runEntryPercent_ >= 0) {
        // Written: the name alone again.
        runEntryPercent_ = -1;
        runProgressPending_ = true;
    }
    LetRunEventsRun();
}

wxString TpMain::RunPanelText() const {
    if (ending_ && runInProgress_) {
        return wxString::FromUTF8(gritwheel::kExitingText);
    }
    const wxString name = gritwheel::DisplayText(runEntryName_);
    return runEntryPercent_ < 0 ? name : wxString::Format("%s (%d %%)", name, runEntryPercent_);
}

void TpMain::LetRunEventsRun() {
    if (!pump_.Due()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - progressShownAt_ >= kProgressInterval) {
        progressShownAt_ = now;
        ShowRunProgress();
    }
    pump_.RunPendingEvents();
}

void TpMain::ShowRunProgress() {
    if (!runProgressPending_) {
        return;
    }
    runProgressPending_ = false;
    SetTitle(gritwheel::DisplayText(CaptionWithFile(runFileName_) + " [" +
                                    std::to_string(runIndex_) + "/" + std::to_string(runCount_) +
                                    "]"));
    pBar->SetPanelText(1, RunPanelText());
    pReport->Sync();
}

void TpMain::RunEnded(gritwheel::RunOutcome outcome) {
    runInProgress_ = false;
    runEntryPercent_ = -1;
    switch (outcome) {
    case gritwheel::RunOutcome::Rejected:
        SetTitle(gritwheel::kAppTitle);
        ShowBox(gritwheel::kInvalidArchiveText, "Error", wxICON_ERROR);
        return;
    case gritwheel::RunOutcome::Failed:
        // The failing entry's row, caption and panel stay; the error box follows.
        ShowRunProgress();
        return;
    case gritwheel::RunOutcome::Completed:
        ShowRunProgress();
        pBar->SetPanelText(1, "");
        ShowBox(gritwheel::kUnpackedText, "Information", wxICON_INFORMATION);
        return;
    }
}
