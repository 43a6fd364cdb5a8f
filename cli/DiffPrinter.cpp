#include "DiffPrinter.h"

#include "RowWriter.h"
#include "platform/CountWithNoun.h"

namespace gritwheel::cli {

namespace {
enum DiffColumn : std::size_t { kStatus, kHash, kName, kOldOffset, kOldSize, kNewOffset, kNewSize };

RowKind DiffRowKind() {
    RowKind kind;
    kind.Columns = {
        {"status", "Status", 9, 1, CellType::Text},
        {"hash", "Hash", 10, 2, CellType::Hash},
        {"name", "FileName", 0, 0, CellType::Name},
        {"offset", "Old off", 10, 1, CellType::Offset, "old", "-", ""},
        {"size", "Old size", 11, 1, CellType::Count, "old", "-", ""},
        {"offset", "New off", 10, 1, CellType::Offset, "new", "-", ""},
        {"size", "New size", 11, 1, CellType::Count, "new", "-", ""},
    };
    kind.TableOrder = {kStatus, kHash, kOldOffset, kOldSize, kNewOffset, kNewSize, kName};
    return kind;
}

Cell OffsetOf(const std::optional<DiffSide>& side) {
    return side ? Cell::Of(side->Entry.DataOffset) : Cell::Absent();
}

Cell SizeOf(const std::optional<DiffSide>& side) {
    return side ? Cell::Of(side->Entry.DataSize) : Cell::Absent();
}
} // namespace

void PrintDiffRows(StandardOutput& out, ListFormat format, const DiffRows& rows) {
    RowWriter writer(out, format, DiffRowKind());
    for (std::size_t r = 0; r < rows.Count(); ++r) {
        const DiffRow row = rows.Row(r);
        const Cell cells[] = {Cell::Of(DiffStatusName(row.Status)),
                              Cell::Of(row.Hash),
                              Cell::Of(row.Name),
                              OffsetOf(row.Old),
                              SizeOf(row.Old),
                              OffsetOf(row.New),
                              SizeOf(row.New)};
        writer.Row(cells);
    }
    writer.Finish();
}

std::string DiffSummaryText(const DiffSummary& summary) {
    const auto count = [&](DiffStatus status) {
        return std::to_string(summary.Counts[static_cast<std::size_t>(status)]);
    };
    return count(DiffStatus::Added) + " added, " + count(DiffStatus::Removed) + " removed, " +
           count(DiffStatus::Changed) + " changed, " + count(DiffStatus::Same) + " same; " +
           CountWithNoun(summary.BytesAdded, "byte", "bytes") + " added, " +
           std::to_string(summary.BytesRemoved) + " removed, " +
           std::to_string(summary.BytesChanged) + " changed";
}

} // namespace gritwheel::cli
