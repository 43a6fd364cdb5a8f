#pragma once

#include <wx/statusbr.h>

// The main window's status bar: lowered panels whose text is centred, no size grip.
class TpBar : public wxStatusBar {
public:
    explicit TpBar(wxWindow* parent);

    void SetPanelText(int panel, const wxString& text);
    wxString PanelText(int panel) const;

#ifndef __WXMSW__
protected:
    // The generic bar writes from the left; these panels centre their text.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int panel, int textHeight) override;
#endif
};
