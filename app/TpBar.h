#pragma once

#include <wx/statusbr.h>

// The main window's status bar: lowered panels whose text is centred, no size grip, in the
// system's status-bar font.
class TpBar : public wxStatusBar {
public:
    explicit TpBar(wxWindow* parent);

    void SetPanelText(int panel, const wxString& text);
    wxString PanelText(int panel) const;
    // The panel's text as it fits the panel: cut with an ellipsis when it is too wide, at its
    // end, or in its middle for the entry's path.
    wxString ShownText(int panel) const;
    // Where the panel's shown text goes: centred in the panel, a line of the bar's font high.
    wxRect TextRect(int panel) const;

private:
    void FitFirstPanel();

#ifdef __WXMSW__
public:
    // What the native bar holds for the panel.
    wxString NativeText(int panel) const;

protected:
    void DoUpdateStatusText(int panel) override;
#else
protected:
    // The generic bar writes from the left; these panels centre their text.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int panel, int textHeight) override;
#endif
};
