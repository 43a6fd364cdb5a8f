#include "ListPrinter.h"

#include "diff/ContentDigest.h"
#include "diff/ListingFields.h"

namespace gritwheel::cli {

namespace {
enum ListColumn : std::size_t { kName, kOffset, kZSize, kSize, kHash, kDigest };

// The members are a saved listing's, which diff reads back.
RowKind ListRowKind(bool digests) {
    RowKind kind;
    kind.Columns = {{listing::kName, "Hash / FileName", 0, 0, CellType::Name},
                    {listing::kOffset, "Offset", 10, 2, CellType::Offset},
                    {listing::kZSize, "ZSize", 11, 1, CellType::Count},
                    {listing::kSize, "Size", 11, 1, CellType::Count},
                    {listing::kHash, "Hash", 10, 2, CellType::Hash}};
    kind.TableOrder = {kOffset, kZSize, kSize, kHash};
    if (digests) {
        kind.Columns.push_back({listing::kDigest, "Digest", 18, 2, CellType::Digest});
        kind.TableOrder.push_back(kDigest);
    }
    kind.TableOrder.push_back(kName);
    return kind;
}
} // namespace

ListPrinter::ListPrinter(StandardOutput& out, ListFormat format, bool digests)
    : rows_(out, format, ListRowKind(digests)), digests_(digests) {}

void ListPrinter::EntryStarting(const EntryReport& report) {
    const XpacEntry& entry = report.Entry;
    Cell cells[] = {Cell::Of(report.Name),    Cell::Of(entry.DataOffset), Cell::Of(entry.ZSize),
                    Cell::Of(entry.DataSize), Cell::Of(entry.NameHash),   Cell::Absent()};
    if (digests_) {
        current_ = {report.Index, report.Count, report.Name};
        inEntry_ = true;
        cells[kDigest] = Cell::Of(ContentDigest(*archive_, entry.DataOffset, entry.DataSize));
        inEntry_ = false;
    }
    rows_.Row(std::span<const Cell>(cells, digests_ ? 6 : 5));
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
