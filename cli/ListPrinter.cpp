#include "ListPrinter.h"

#include "JsonText.h"
#include "NameText.h"
#include "diff/ContentDigest.h"
#include "namebase/HexText.h"

#include <cstdio>

namespace gritwheel::cli {

void ListPrinter::BeginOnce() {
    if (begun_) {
        return;
    }
    begun_ = true;
    const bool digest = digests_;
    switch (format_) {
    case ListFormat::Tsv:
        out_ << std::string("name\toffset\tzsize\tsize\thash") + (digest ? "\tdigest\n" : "\n");
        break;
    case ListFormat::Json:
        out_ << "[";
        break;
    case ListFormat::Table:
        out_ << std::string("Offset    ZSize      Size       Hash      ") +
                    (digest ? "Digest            " : "") + "Hash / FileName\n";
        break;
    }
}

void ListPrinter::EntryStarting(const EntryReport& report) {
    BeginOnce();
    const XpacEntry& entry = report.Entry;
    std::string digest;
    if (digests_) {
        current_ = {report.Index, report.Count, report.Name};
        inEntry_ = true;
        digest = DigestText(ContentDigest(*archive_, entry.DataOffset, entry.DataSize));
        inEntry_ = false;
    }
    switch (format_) {
    case ListFormat::Tsv:
        out_ << EscapedName(report.Name) + "\t" + HexText8(entry.DataOffset) + "\t" +
                    std::to_string(entry.ZSize) + "\t" + std::to_string(entry.DataSize) + "\t" +
                    HexText8(entry.NameHash) + (digests_ ? "\t" + digest : "") + "\n";
        break;
    case ListFormat::Json:
        out_ << std::string(anyRow_ ? ",\n" : "\n") + "  {" + JsonNameMembers(report.Name) +
                    ", \"offset\": \"" + HexText8(entry.DataOffset) +
                    "\", \"zsize\": " + std::to_string(entry.ZSize) +
                    ", \"size\": " + std::to_string(entry.DataSize) + ", \"hash\": \"" +
                    HexText8(entry.NameHash) + "\"" +
                    (digests_ ? ", \"digest\": \"" + digest + "\"" : "") + "}";
        break;
    case ListFormat::Table: {
        char cells[64];
        std::snprintf(cells, sizeof cells, "%s  %-10u %-10u %s  ",
                      HexText8(entry.DataOffset).c_str(), entry.ZSize, entry.DataSize,
                      HexText8(entry.NameHash).c_str());
        out_ << cells + (digests_ ? digest + "  " : "") + EscapedName(report.Name) + "\n";
        break;
    }
    }
    anyRow_ = true;
}

void ListPrinter::Finish() {
    BeginOnce();
    if (format_ == ListFormat::Json) {
        out_ << (anyRow_ ? "\n]\n" : "]\n");
    }
}

} // namespace gritwheel::cli
