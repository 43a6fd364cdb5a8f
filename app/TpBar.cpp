#include "TpBar.h"

#include <algorithm>
#include <wx/control.h>
#include <wx/dc.h>

namespace {
constexpr int kPanelCount = 3;
}

TpBar::TpBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE, "pBar") {
    // The last panel takes the rest of the bar, so the version text shows whole.
    const int widths[kPanelCount] = {FromDIP(150), FromDIP(400), -1};
    const int styles[kPanelCount] = {wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    SetFieldsCount(kPanelCount, widths);
    SetStatusStyles(kPanelCount, styles);
}

void TpBar::SetPanelText(int panel, const wxString& text) {
#ifdef __WXMSW__
    // The native bar centres what follows a tab.
    SetStatusText(text.empty() ? text : "\t" + text, panel);
#else
    SetStatusText(text, panel);
#endif
}

wxString TpBar::PanelText(int panel) const {
    wxString text = GetStatusText(panel);
#ifdef __WXMSW__
    text.StartsWith("\t", &text);
#endif
    return text;
}

#ifndef __WXMSW__
void TpBar::DrawFieldText(wxDC& dc, const wxRect& rect, int panel, int textHeight) {
    const int margin = FromDIP(3);
    const wxString text = wxControl::Ellipsize(GetStatusText(panel), dc, wxELLIPSIZE_END,
                                               std::max(0, rect.width - 2 * margin));
    const int x = rect.x + std::max(margin, (rect.width - dc.GetTextExtent(text).x) / 2);
    const int y = rect.y + (rect.height - textHeight) / 2;
    wxDCClipper clip(dc, rect);
    dc.DrawText(text, x, y);
}
#endif
