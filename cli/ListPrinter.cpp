#include "ListPrinter.h"

#include "diff/ContentDigest.h"
#include "diff/ListRows.h"

namespace gritwheel::cli {

ListPrinter::ListPrinter(StandardOutput& out, ListFormat format, bool digests)
    : rows_(out, format, ListRowKind(digests)), digests_(digests) {}

void ListPrinter::EntryStarting(const EntryReport& report) {
    const XpacEntry& entry = report.Entry;
    std::array<Cell, 6> cells = ListCells(report.Name, entry);
    if (digests_) {
        current_ = {report.Index, report.Count, report.Name};
        inEntry_ = true;
        cells[kListDigest] = Cell::Of(ContentDigest(*archive_, entry.DataOffset, entry.DataSize));
        inEntry_ = false;
    }
    rows_.Row(std::span<const Cell>(cells.data(), digests_ ? 6 : 5));
}

void ListPrinter::Finish() {
    // Before the archive is opened and its header checked there is no listing to end: an
    // archive that cannot be read prints nothing on standard output.
    if (archive_ == nullptr) {
        return;
    }
    rows_.Finish();
}

} // namespace gritwheel::cli
