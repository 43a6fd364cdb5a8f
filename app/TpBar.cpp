#include "TpBar.h"

#include <algorithm>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#ifdef __WXMSW__
#include <string>
#include <wx/msw/wrapcctl.h>
#endif

namespace {
constexpr int kPanelCount = 3;
constexpr int kPathPanel = 1;
// Room between a panel's border and its text.
constexpr int kTextMargin = 3;
constexpr int kBarHeight = 19;
// The last panel takes what the first two leave.
constexpr int kPanelWidths[] = {150, 400};
} // namespace

TpBar::TpBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE, "pBar") {
    // The last panel takes the rest of the bar, so the version text shows whole.
    const int widths[kPanelCount] = {FromDIP(kPanelWidths[0]), FromDIP(kPanelWidths[1]), -1};
    const int styles[kPanelCount] = {wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    SetFieldsCount(kPanelCount, widths);
    SetStatusStyles(kPanelCount, styles);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
#ifndef __WXMSW__
    // The generic bar takes its height from the font it was created with; the system's font
    // may be taller than that, and a panel then cuts off the bottom of its text.
    const int fitting = GetCharHeight() * 11 / 10 + 2 * GetBorderY();
    SetSize(wxDefaultCoord, wxDefaultCoord, wxDefaultCoord, std::max(FromDIP(kBarHeight), fitting));
#endif
}

void TpBar::SetPanelText(int panel, const wxString& text) {
    SetStatusText(text, panel);
    if (panel == 0) {
        FitFirstPanel();
    }
}

void TpBar::FitFirstPanel() {
    // The record count must never read as a smaller number: the first panel grows to hold it
    // and the path panel beside it gives the room.
    const int designed = FromDIP(kPanelWidths[0]);
    const int needed =
        GetTextExtent(PanelText(0)).x + 2 * (FromDIP(kTextMargin) + GetBorderX()) + 1;
    const int first = std::max(designed, needed);
    const int widths[kPanelCount] = {
        first, std::max(0, FromDIP(kPanelWidths[1]) - (first - designed)), -1};
    if (widths[0] != GetStatusWidth(0)) {
        SetStatusWidths(kPanelCount, widths);
    }
}

wxString TpBar::PanelText(int panel) const {
    return GetStatusText(panel);
}

wxString TpBar::ShownText(int panel) const {
    wxRect field;
    if (!GetFieldRect(panel, field)) {
        return {};
    }
    wxClientDC dc(const_cast<TpBar*>(this));
    dc.SetFont(GetFont());
    // The entry's path is cut in its middle: its file name and the copy's percentage at its
    // end stay in sight.
    const wxEllipsizeMode mode = panel == kPathPanel ? wxELLIPSIZE_MIDDLE : wxELLIPSIZE_END;
    return wxControl::Ellipsize(PanelText(panel), dc, mode,
                                std::max(0, field.width - 2 * FromDIP(kTextMargin)));
}

wxRect TpBar::TextRect(int panel) const {
    wxRect field;
    if (!GetFieldRect(panel, field)) {
        return {};
    }
    const wxSize size(GetTextExtent(ShownText(panel)).x, GetCharHeight());
    return {field.x + std::max(FromDIP(kTextMargin), (field.width - size.x) / 2),
            field.y + (field.height - size.y) / 2, size.x, size.y};
}

#ifdef __WXMSW__
void TpBar::DoUpdateStatusText(int panel) {
    // The native bar centres what follows a tab. wx's own ellipsis would turn that tab into
    // spaces, and the text would then start a few spaces in, so the bar is given it here.
    const wxString shown = ShownText(panel);
    const wxString centred = shown.empty() ? shown : "\t" + shown;
    ::SendMessage(static_cast<HWND>(GetHWND()), SB_SETTEXT, static_cast<WPARAM>(panel),
                  reinterpret_cast<LPARAM>(centred.t_str()));
}

wxString TpBar::NativeText(int panel) const {
    const auto length = LOWORD(::SendMessage(static_cast<HWND>(GetHWND()), SB_GETTEXTLENGTH,
                                             static_cast<WPARAM>(panel), 0));
    std::wstring text(length + 1U, L'\0');
    ::SendMessage(static_cast<HWND>(GetHWND()), SB_GETTEXT, static_cast<WPARAM>(panel),
                  reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}
#else
void TpBar::DrawFieldText(wxDC& dc, const wxRect& rect, int panel, int) {
    wxDCClipper clip(dc, rect);
    dc.DrawText(ShownText(panel), TextRect(panel).GetPosition());
}
#endif
