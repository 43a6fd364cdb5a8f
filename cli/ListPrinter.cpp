/*
 * Writes a listing as a table, tab-separated rows or a JSON array, one row for each entry that
 * starts. The opening is held back until the first row or Finish, whichever comes first, and
 * begun_ keeps it from being written twice. Finish has to come after the last row, because it
 * closes the JSON array.
 */
#include "ListPrinter.h"

#include "JsonText.h"
#include "NameText.h"
#include "namebase/HexText.h"

#include <cstdio>

namespace gritwheel::cli {

void ListPrinter::BeginOnce() {
    if (begun_) {
        return;
    }
    begun_ = true;
    const bool digest = static_cast<bool>(digestOf_);
    switch (format_) {
    case ListFormat::Tsv:
        out_ << std::string("name\toffset\tzsize\tsize\thash") + (digest ? "\tdigest\n" : "\n");
        break;
    case ListFormat::Json:
        out_ << "[";
        break;
    case ListFormat::Table:
        // Each heading is as wide as its cells below: 8 digits and 2 spaces for Offset and Hash,
        // 10 and 1 for the sizes. Digest takes 18, which suits 16 digits and 2 spaces.
        out_ << std::string("Offset    ZSize      Size       Hash      ") +
                    (digest ? "Digest            " : "") + "Hash / FileName\n";
        break;
    }
}

void ListPrinter::EntryStarting(const EntryReport& report) {
    BeginOnce();
    const XpacEntry& entry = report.Entry;
    const std::string digest = digestOf_ ? digestOf_(entry) : std::string();
    switch (format_) {
    case ListFormat::Tsv:
        out_ << EscapedName(report.Name) + "\t" + HexText8(entry.DataOffset) + "\t" +
                    std::to_string(entry.ZSize) + "\t" + std::to_string(entry.DataSize) + "\t" +
                    HexText8(entry.NameHash) + (digestOf_ ? "\t" + digest : "") + "\n";
        break;
    case ListFormat::Json:
        // The comma goes before a row, since nothing here tells whether another one follows.
        out_ << std::string(anyRow_ ? ",\n" : "\n") + "  {" + JsonNameMembers(report.Name) +
                    ", \"offset\": \"" + HexText8(entry.DataOffset) +
                    "\", \"zsize\": " + std::to_string(entry.ZSize) +
                    ", \"size\": " + std::to_string(entry.DataSize) + ", \"hash\": \"" +
                    HexText8(entry.NameHash) + "\"" +
                    (digestOf_ ? ", \"digest\": \"" + digest + "\"" : "") + "}";
        break;
    case ListFormat::Table: {
        char cells[64];
        std::snprintf(cells, sizeof cells, "%s  %-10u %-10u %s  ",
                      HexText8(entry.DataOffset).c_str(), entry.ZSize, entry.DataSize,
                      HexText8(entry.NameHash).c_str());
        out_ << cells + (digestOf_ ? digest + "  " : "") + EscapedName(report.Name) + "\n";
        break;
    }
    }
    anyRow_ = true;
}

void ListPrinter::Finish() {
    // With no rows this still writes the opening, so an empty JSON listing comes out as [] and a
    // line feed.
    BeginOnce();
    if (format_ == ListFormat::Json) {
        out_ << (anyRow_ ? "\n]\n" : "]\n");
    }
}

} // namespace gritwheel::cli
