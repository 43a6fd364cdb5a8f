#include "RowWriter.h"

#include "diff/JsonText.h"

namespace gritwheel::cli {

void RowWriter::BeginOnce() {
    if (begun_) {
        return;
    }
    begun_ = true;
    switch (format_) {
    case ListFormat::Table:
        out_ << TableHeading(kind_);
        break;
    case ListFormat::Tsv:
        out_ << TsvHeading(kind_);
        break;
    case ListFormat::Json:
        out_ << "[";
        break;
    }
}

void RowWriter::Row(std::span<const Cell> cells) {
    BeginOnce();
    switch (format_) {
    case ListFormat::Table:
        out_ << TableRow(kind_, cells);
        break;
    case ListFormat::Tsv:
        out_ << TsvRow(kind_, cells);
        break;
    case ListFormat::Json:
        out_ << std::string(anyRow_ ? ",\n  " : "\n  ") + JsonObject(kind_, cells);
        break;
    }
    anyRow_ = true;
}

void RowWriter::Finish() {
    BeginOnce();
    if (format_ == ListFormat::Json) {
        out_ << (anyRow_ ? "\n]\n" : "]\n");
    }
}

GroupedRowWriter::GroupedRowWriter(StandardOutput& out, ListFormat format, RowKind head,
                                   std::string_view rowsKey, RowKind rows)
    : out_(out), format_(format), head_(std::move(head)), rowsKey_(rowsKey),
      rows_(std::move(rows)) {
    // Begun at once, so that an error about the first group follows the listing's start.
    if (format_ == ListFormat::Json) {
        out_ << "[";
    }
}

void GroupedRowWriter::BeginGroup(std::span<const Cell> head, std::string_view line) {
    EndGroup();
    switch (format_) {
    case ListFormat::Table:
        out_ << std::string(line) + "\n" + TableHeading(rows_);
        break;
    case ListFormat::Tsv:
        out_ << (anyGroup_ ? "" : TsvHeading(rows_)) + "# " + std::string(line) + "\n";
        break;
    case ListFormat::Json: {
        const std::string members = JsonMembers(head_, head);
        std::string text = anyGroup_ ? ",\n  {" : "\n  {";
        text += members;
        text += members.empty() ? "" : ", ";
        text += JsonString(std::string(rowsKey_));
        text += ": [";
        out_ << text;
        break;
    }
    }
    anyGroup_ = true;
    inGroup_ = true;
    anyRowInGroup_ = false;
}

void GroupedRowWriter::Row(std::span<const Cell> cells) {
    switch (format_) {
    case ListFormat::Table:
        out_ << TableRow(rows_, cells);
        break;
    case ListFormat::Tsv:
        out_ << TsvRow(rows_, cells);
        break;
    case ListFormat::Json:
        out_ << std::string(anyRowInGroup_ ? ",\n    " : "\n    ") + JsonObject(rows_, cells);
        break;
    }
    anyRowInGroup_ = true;
}

void GroupedRowWriter::EndGroup() {
    if (!inGroup_) {
        return;
    }
    inGroup_ = false;
    if (format_ == ListFormat::Json) {
        out_ << (anyRowInGroup_ ? "\n  ]}" : "]}");
    }
}

void GroupedRowWriter::Finish() {
    EndGroup();
    if (format_ == ListFormat::Json) {
        out_ << (anyGroup_ ? "\n]\n" : "]\n");
    }
}

} // namespace gritwheel::cli
