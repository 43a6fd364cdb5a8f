#include "RowWriter.h"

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

} // namespace gritwheel::cli
