#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

class wxGenericStaticText;
class wxStaticLine;

// The About box: created hidden at start-up and shown modally again and again.
class TpAbout : public wxDialog {
public:
    // programFolder ends in the path separator; the address is the README beside the program.
    TpAbout(wxWindow* parent, const std::string& programFolder);

    wxStaticBitmap* pIcon = nullptr;
    wxStaticText* pAppName = nullptr;
    wxStaticText* pCopyright = nullptr;
    wxStaticText* pWeb = nullptr;
    // A generic label: the native one takes no mouse events on every desktop.
    wxGenericStaticText* pWebSite = nullptr;
    wxStaticLine* pSeparator = nullptr;
    wxButton* pBtnOk = nullptr;

    // The address that a click on pWebSite opens.
    const wxString& Address() const { return address_; }

    // Shows the box modally: centred over its owner the first time, where it was left later.
    void ShowAboutBox();

    void FormCreate();
    void pWebSiteClick(wxMouseEvent& event);
    void pWebSiteMouseEnter(wxMouseEvent& event);
    void pWebSiteMouseLeave(wxMouseEvent& event);
    void pBtnOkClick(wxCommandEvent& event);

private:
    void OnClose(wxCloseEvent& event);

    wxString address_;
    bool shownBefore_ = false;
};
