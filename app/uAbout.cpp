/*
 * Builds a fixed-size dialog with the program's title, icon, credit and a link to a local README.
 * The constructor lays out the controls, binds their events and calls FormCreate last, since that
 * fills in the title and icon of controls which must exist by then. ShowAboutBox blocks until OK
 * or the close button ends the modal loop. Neither destroys the window, so its position and
 * shownBefore_ carry over to the next showing.
 */
#include "uAbout.h"

#include "AppFont.h"
#include "AppTexts.h"
#include "DisplayText.h"
#include "EventPump.h"
#include "MainIcon.h"
#include "WindowPlacement.h"

#include <algorithm>
#include <wx/filename.h>
#include <wx/generic/stattextg.h>
#include <wx/log.h>
#include <wx/statline.h>
#include <wx/utils.h>

namespace {
constexpr const char* kCreditLine = "Written by the Gritwheel XPAC Unpacker developers";
constexpr const char* kReadmeName = "README.md";
} // namespace

TpAbout::TpAbout(wxWindow* parent, const std::string& programFolder)
    : wxDialog(parent, wxID_ANY, "About", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "pAbout"),
      address_(
          wxFileName::FileNameToURL(wxFileName(gritwheel::PathText(programFolder) + kReadmeName))) {
    SetFont(gritwheel::AppFont(8));
    pIcon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, FromDIP(wxPoint(16, 21)),
                               FromDIP(wxSize(32, 32)), 0, "pIcon");
    pAppName = new wxStaticText(this, wxID_ANY, "", FromDIP(wxPoint(63, 16)), wxDefaultSize, 0,
                                "pAppName");
    pAppName->SetFont(gritwheel::AppFont(12));
    pCopyright = new wxStaticText(this, wxID_ANY, kCreditLine, FromDIP(wxPoint(64, 38)),
                                  wxDefaultSize, 0, "pCopyright");
    pWeb = new wxStaticText(this, wxID_ANY, "Web :", FromDIP(wxPoint(64, 56)), wxDefaultSize, 0,
                            "pWeb");
    pWebSite = new wxGenericStaticText(this, wxID_ANY, kReadmeName, FromDIP(wxPoint(96, 56)),
                                       wxDefaultSize, 0, "pWebSite");
    // The address follows "Web :" however wide this desktop's font makes it.
    pWebSite->Move(std::max(pWebSite->GetPosition().x, pWeb->GetRect().GetRight() + FromDIP(4)),
                   pWebSite->GetPosition().y);
    pWebSite->SetForegroundColour(wxColour(0, 0, 255));
    pWebSite->SetCursor(wxCursor(wxCURSOR_HAND));
    pWebSite->SetToolTip(address_);
    pSeparator = new wxStaticLine(this, wxID_ANY, FromDIP(wxPoint(8, 88)), FromDIP(wxSize(401, 2)),
                                  wxLI_HORIZONTAL, "pSeparator");
    // The id is wxID_ANY, so the dialog's built-in handling of wxID_OK does not apply; pBtnOkClick
    // has to end the modal loop.
    pBtnOk = new wxButton(this, wxID_ANY, "OK", FromDIP(wxPoint(336, 96)), FromDIP(wxSize(75, 25)),
                          0, wxDefaultValidator, "pBtnOk");

    // Esc does nothing; OK is a plain button, neither default nor cancel.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    pWebSite->Bind(wxEVT_LEFT_UP, &TpAbout::pWebSiteClick, this);
    pWebSite->Bind(wxEVT_ENTER_WINDOW, &TpAbout::pWebSiteMouseEnter, this);
    pWebSite->Bind(wxEVT_LEAVE_WINDOW, &TpAbout::pWebSiteMouseLeave, this);
    pBtnOk->Bind(wxEVT_BUTTON, &TpAbout::pBtnOkClick, this);
    Bind(wxEVT_CLOSE_WINDOW, &TpAbout::OnClose, this);

    // The client size leaves the title bar out. The button ends at 336 + 75 = 411 across and 96 +
    // 25 = 121 down, which leaves margins of 8 and 6.
    SetClientSize(FromDIP(wxSize(419, 127)));
    FormCreate();
}

void TpAbout::FormCreate() {
    pAppName->SetLabel(gritwheel::kAppTitle);
    // GTK measures the label before it takes up the 12 pt font, so it is sized from the text.
    pAppName->SetSize(pAppName->GetTextExtent(pAppName->GetLabel()) + FromDIP(wxSize(2, 2)));
    pIcon->SetBitmap(gritwheel::MainIconBitmap());
}

void TpAbout::ShowAboutBox() {
    if (!shownBefore_) {
        CentreOnParent();
        // Centring over an owner near the left or top edge can give a negative corner, so the
        // result is clamped before the first showing.
        Move(gritwheel::KeptOnScreen(GetPosition()));
        shownBefore_ = true;
    }
    // The same window is reused, so the focus is put back on OK at each showing.
    pBtnOk->SetFocus();
    ShowModal();
}

void TpAbout::pWebSiteClick(wxMouseEvent&) {
    gritwheel::EventPump().RunPendingEvents();
    // The shell's result is ignored: without a browser no box comes up either.
    const wxLogNull quiet;
    wxLaunchDefaultBrowser(address_);
}

void TpAbout::pWebSiteMouseEnter(wxMouseEvent&) {
    pWebSite->SetFont(pWebSite->GetFont().Underlined());
    pWebSite->Refresh();
}

// GetFont returns a font object of its own; changing it shows nothing until SetFont hands it back
// to the label.
void TpAbout::pWebSiteMouseLeave(wxMouseEvent&) {
    wxFont plain = pWebSite->GetFont();
    plain.SetUnderlined(false);
    pWebSite->SetFont(plain);
    pWebSite->Refresh();
}

void TpAbout::pBtnOkClick(wxCommandEvent&) {
    EndModal(wxID_OK);
}

void TpAbout::OnClose(wxCloseEvent&) {
    // The title-bar close button acts like OK.
    if (IsModal()) {
        // EndModal is valid only while a modal loop runs, hence the test; otherwise hiding keeps
        // the window for later use.
        EndModal(wxID_OK);
    } else {
        Hide();
    }
}
