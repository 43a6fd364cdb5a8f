#include "BoxText.h"

#include <algorithm>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

namespace gritwheel {

namespace {

// Room for the box's icon, margins and frame beside its text.
constexpr int kTextShareOfScreen = 2;

#ifdef __WXGTK__
// GTK's message box wraps its text itself, at 60 of its font's average characters (its label's
// largest width in characters); a line broken here any wider would be broken there again, and
// the text would come out ragged. Two characters are kept in hand for rounding.
constexpr int kBoxLineCharacters = 58;
// How GTK takes a font's average character: over a sample text, and no narrower than a digit.
constexpr const char* kAverageSample = "The quick brown fox jumps over the lazy dog.";

int BoxLineWidth(wxDC& dc) {
    const wxString sample(kAverageSample);
    const int sampleWidth = dc.GetTextExtent(sample).x;
    int character =
        (sampleWidth + static_cast<int>(sample.length()) - 1) / static_cast<int>(sample.length());
    for (char digit = '0'; digit <= '9'; ++digit) {
        character = std::max(character, dc.GetTextExtent(wxString(digit)).x);
    }
    return kBoxLineCharacters * character;
}
#endif

class LineBreaker {
public:
    explicit LineBreaker(int widthMax) : widthMax_(widthMax) {
        dc_.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
#ifdef __WXGTK__
        widthMax_ = std::min(widthMax_, BoxLineWidth(dc_));
#endif
    }

    wxString Broken(const wxString& line) {
        if (Width(line) <= widthMax_) {
            return line;
        }
        // The box wraps at spaces itself, and a line broken here as well would be broken again
        // where the box wraps: only a word wider than a line, which the box does not break, is
        // broken here, into pieces on lines of their own.
        wxString broken;
        bool first = true;
        wxStringTokenizer words(line, " ", wxTOKEN_RET_EMPTY_ALL);
        while (words.HasMoreTokens()) {
            wxString word = words.GetNextToken();
            const bool wide = Width(word) > widthMax_;
            if (!first) {
                broken += wide ? '\n' : ' ';
            }
            first = false;
            while (Width(word) > widthMax_ && word.length() > 1) {
                std::size_t fits = 1;
                while (fits + 1 < word.length() && Width(word.Left(fits + 1)) <= widthMax_) {
                    ++fits;
                }
                broken += word.Left(fits) + '\n';
                word = word.Mid(fits);
            }
            broken += word;
        }
        return broken;
    }

private:
    int Width(const wxString& text) {
        return dc_.GetTextExtent(text).x;
    }

    wxScreenDC dc_;
    int widthMax_;
};

} // namespace

wxString FittedToScreen(const wxString& text, const wxWindow* owner) {
    // Without an owner, or with one on no display, display 0 sets the width.
    const int display = owner != nullptr ? wxDisplay::GetFromWindow(owner) : wxNOT_FOUND;
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0U : unsigned(display)).GetClientArea();
    LineBreaker breaker(screen.width / kTextShareOfScreen);
    wxString fitted;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        fitted += breaker.Broken(lines.GetNextToken());
        if (lines.HasMoreTokens()) {
            fitted += '\n';
        }
    }
    return fitted;
}

} // namespace gritwheel
