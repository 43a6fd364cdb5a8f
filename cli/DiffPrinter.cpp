#include "DiffPrinter.h"

#include "JsonText.h"
#include "NameText.h"
#include "namebase/HexText.h"

#include <cstdio>

namespace gritwheel::cli {

namespace {
std::string OffsetText(const std::optional<DiffSide>& side, const char* none) {
    return side ? HexText8(side->Offset) : none;
}

std::string SizeText(const std::optional<DiffSide>& side, const char* none) {
    return side ? std::to_string(side->Size) : none;
}

std::string JsonSide(const std::optional<DiffSide>& side) {
    if (!side) {
        return "null";
    }
    return "{\"offset\": \"" + HexText8(side->Offset) +
           "\", \"size\": " + std::to_string(side->Size) + "}";
}

std::string RowLine(ListFormat format, const DiffRow& row) {
    const std::string status(DiffStatusName(row.Status));
    switch (format) {
    case ListFormat::Tsv:
        return status + "\t" + HexText8(row.Hash) + "\t" + EscapedName(row.Name) + "\t" +
               OffsetText(row.Old, "") + "\t" + SizeText(row.Old, "") + "\t" +
               OffsetText(row.New, "") + "\t" + SizeText(row.New, "") + "\n";
    case ListFormat::Json:
        return "  {\"status\": \"" + status + "\", \"hash\": \"" + HexText8(row.Hash) + "\", " +
               JsonNameMembers(row.Name) + ", \"old\": " + JsonSide(row.Old) +
               ", \"new\": " + JsonSide(row.New) + "}";
    case ListFormat::Table:
        break;
    }
    char cells[96];
    std::snprintf(cells, sizeof cells, "%-8s %s  %-9s %-10s %-9s %-10s ", status.c_str(),
                  HexText8(row.Hash).c_str(), OffsetText(row.Old, "-").c_str(),
                  SizeText(row.Old, "-").c_str(), OffsetText(row.New, "-").c_str(),
                  SizeText(row.New, "-").c_str());
    return cells + EscapedName(row.Name) + "\n";
}
} // namespace

void PrintDiffRows(StandardOutput& out, ListFormat format, const DiffRows& rows) {
    switch (format) {
    case ListFormat::Tsv:
        out << "status\thash\tname\told_offset\told_size\tnew_offset\tnew_size\n";
        break;
    case ListFormat::Json:
        out << "[";
        break;
    case ListFormat::Table:
        out << "Status   Hash      Old off   Old size   New off   New size   FileName\n";
        break;
    }
    for (std::size_t row = 0; row < rows.Count(); ++row) {
        if (format == ListFormat::Json) {
            out << (row != 0 ? ",\n" : "\n");
        }
        out << RowLine(format, rows.Row(row));
    }
    if (format == ListFormat::Json) {
        out << (rows.Count() != 0 ? "\n]\n" : "]\n");
    }
}

std::string DiffSummaryText(const DiffSummary& summary) {
    const auto count = [&](DiffStatus status) {
        return std::to_string(summary.Counts[static_cast<std::size_t>(status)]);
    };
    return count(DiffStatus::Added) + " added, " + count(DiffStatus::Removed) + " removed, " +
           count(DiffStatus::Changed) + " changed, " + count(DiffStatus::Same) + " same; " +
           std::to_string(summary.BytesAdded) + " bytes added, " +
           std::to_string(summary.BytesRemoved) + " removed, " +
           std::to_string(summary.BytesChanged) + " changed";
}

} // namespace gritwheel::cli
