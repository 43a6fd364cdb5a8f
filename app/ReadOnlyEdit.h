#pragma once

#include <wx/textctrl.h>

namespace gritwheel {

// A read-only single-line edit that the Tab key still reaches. wxMSW leaves read-only
// single-line edits out of the Tab order; the hash field must stay in it.
class ReadOnlyEdit : public wxTextCtrl {
public:
    ReadOnlyEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                 const wxSize& size, long style, const wxValidator& validator,
                 const wxString& name);

    bool AcceptsFocusFromKeyboard() const override;
};

} // namespace gritwheel
