#include "uMain.h"

#include "AppFont.h"
#include "AppTexts.h"
#include "DisplayText.h"
#include "FormFace.h"
#include "MainIcon.h"
#include "ReadOnlyEdit.h"
#include "StandardErrorBox.h"
#include "TpBar.h"
#include "TpReport.h"
#include "platform/PathParts.h"
#include "uAbout.h"
#include "xpac/RunTexts.h"
#include "xpac/Version.h"

#include <memory>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

namespace {

enum MenuId { kOpen1 = wxID_HIGHEST + 1, kExit1, kReloadBase1, kAbout1 };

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
    N1 = File1->AppendSeparator();
    Exit1 = File1->Append(kExit1, "&Exit");
    ools1 = new wxMenu;
    ReloadBase1 = ools1->Append(kReloadBase1, "&Reload Base");
    Help1 = new wxMenu;
    About1 = Help1->Append(kAbout1, "&About");
    pMenu->Append(File1, "&File");
    pMenu->Append(ools1, "&Tools");
    pMenu->Append(Help1, "&Help");
    SetMenuBar(pMenu);
    Bind(wxEVT_MENU, &TpMain::Open1Click, this, kOpen1);
    Bind(wxEVT_MENU, &TpMain::Exit1Click, this, kExit1);
    Bind(wxEVT_MENU, &TpMain::ReloadBase1Click, this, kReloadBase1);
    Bind(wxEVT_MENU, &TpMain::About1Click, this, kAbout1);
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

    OD = new wxFileDialog(this, "Open XPAC archive", "", "", "Gritwheel Archives (*.XPAC)|*.xpac",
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
    const auto done = [this](TpMain*) {
        working_ = false;
        if (ending_) {
            Close(true);
        }
    };
    const std::unique_ptr<TpMain, decltype(done)> endOfWork(this, done);
    work();
}

void TpMain::LoadNameBase() {
    const std::size_t records = gritwheel::LoadNameBase(
        base_, gritwheel::ListFilePathIn(programFolder_),
        [this](const std::string& text) { return hashLibrary_.Hash(text); },
        [this] { pump_.LetEventsRun(); });
    pBar->SetPanelText(0, wxString::Format("Base Records: %zu", records));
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

void TpMain::ShowBox(const wxString& text, const wxString& caption, long icon) {
    wxMessageDialog box(this, text, caption, wxOK | icon | wxCENTRE);
    box.ShowModal();
}

void TpMain::UnpackRun() {
    // The program's folder every time: a full path would take the dialog to its own folder.
    // The last archive's name is offered only where it lies.
    const wxString programFolder = gritwheel::PathText(programFolder_);
    OD->SetDirectory(programFolder);
    const wxFileName last(lastChosenPath_);
    OD->SetFilename(last.IsOk() && last.GetPath() == wxFileName::DirName(programFolder).GetPath()
                        ? last.GetFullName()
                        : wxString());
    if (OD->ShowModal() != wxID_OK) {
        return;
    }
    const wxString chosen = ChosenPath ? ChosenPath() : OD->GetPath();
    UnpackChosen(chosen, gritwheel::PathBytes(chosen));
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

void TpMain::UnpackChosen(const wxString& chosen, const std::string& archivePath) {
    lastChosenPath_ = chosen;
    const wxString chosenFolder = wxFileName(chosen).GetPath();
    if (wxFileName::DirExists(chosenFolder)) {
        wxSetWorkingDirectory(chosenFolder);
    }

    pReport->ClearRows();
    pBar->SetPanelText(1, "");
    runFileName_ = gritwheel::FilePart(archivePath);
    runProgressPending_ = false;
    SetTitle(gritwheel::DisplayText(CaptionWithFile(runFileName_)));
    gritwheel::UnpackArchive(archivePath, base_, *this, {{}, gritwheel::DefaultJobCount()});
}

void TpMain::EntryStarting(const gritwheel::EntryReport& report) {
    runIndex_ = report.Index;
    runCount_ = report.Count;
    runEntryName_ = report.Name;
    runProgressPending_ = true;
    pReport->AddRow(
        {report.Name, report.Entry.DataOffset, report.Entry.ZSize, report.Entry.DataSize});
}

void TpMain::BytesDone(std::uint64_t, std::uint64_t) {
    // Inside one long entry the window stays live as between entries, showing the same texts.
    LetRunEventsRun();
}

void TpMain::EntryDone(const gritwheel::EntryReport&) {
    LetRunEventsRun();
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
    pBar->SetPanelText(1, gritwheel::DisplayText(runEntryName_));
    pReport->Sync();
}

void TpMain::RunEnded(gritwheel::RunOutcome outcome) {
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
