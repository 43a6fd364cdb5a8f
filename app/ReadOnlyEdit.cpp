#include "ReadOnlyEdit.h"

namespace gritwheel {

ReadOnlyEdit::ReadOnlyEdit(wxWindow* parent, wxWindowID id, const wxString& value,
                           const wxPoint& position, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name) {
    // Created here rather than by the base's constructor, so that wxMSW asks this class
    // whether the control is a tab stop.
    Create(parent, id, value, position, size, style | wxTE_READONLY, validator, name);
}

bool ReadOnlyEdit::AcceptsFocusFromKeyboard() const {
    return AcceptsFocus();
}

} // namespace gritwheel
