#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <wx/listctrl.h>

// The report view of the main window. It holds its rows itself and the list asks for the
// visible ones only, so an archive of 100000 entries costs no more than a few hundred rows.
class TpReport : public wxListCtrl {
public:
    struct Row {
        std::string Name; // bytes, as resolved
        std::uint32_t DataOffset = 0;
        std::uint32_t ZSize = 0;
        std::uint32_t DataSize = 0;
    };

    explicit TpReport(wxWindow* parent);

    void ClearRows();
    // The list learns about added rows in Sync, which the run calls when it lets events run.
    void AddRow(Row row);
    void Sync();

    std::size_t RowCount() const { return rows_.size(); }
    // The text that a cell shows.
    wxString CellText(long row, long column) const;
    // The selected row, or -1 when none is. While the view is without the focus its selection
    // is not drawn, but the row is still the selected one.
    long SelectedRow() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    // No row shows an image; the image list only sets the rows' height.
    int OnGetItemImage(long item) const override;

private:
    void OnEndLabelEdit(wxListEvent& event);
    // The view hides its selection while another control has the focus; GTK's list has no
    // such style, so the row is unselected then and selected again when the focus is back.
    void OnFocusLost(wxFocusEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnFocusGained(wxFocusEvent& event);

    std::vector<Row> rows_;
    // Texts the user typed over a row's first column; nothing else reads them.
    std::map<long, wxString> editedNames_;
    // The selected row while the view is without the focus, or -1.
    long hiddenSelection_ = -1;
};
