#include "RowText.h"

#include "JsonText.h"
#include "namebase/HexText.h"
#include "namebase/NameText.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace gritwheel {

namespace {
std::string HexText16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
}

// The cell as table and tsv show it.
std::string PlainText(const Column& column, const Cell& cell, std::string_view absent) {
    if (!cell.Present) {
        return std::string(absent);
    }
    switch (column.Type) {
    case CellType::Text:
        return std::string(cell.Text);
    case CellType::Name:
        return EscapedName(cell.Text);
    case CellType::Count:
        return std::to_string(cell.Number);
    case CellType::Offset:
    case CellType::Hash:
        return HexText8(static_cast<std::uint32_t>(cell.Number));
    case CellType::Digest:
        return HexText16(cell.Number);
    case CellType::Flag:
        return cell.Number != 0 ? "true" : "false";
    case CellType::List:
        return {};
    }
    return {};
}

std::string JsonList(const RowList& list);

std::string JsonValue(const Column& column, const Cell& cell) {
    if (!cell.Present) {
        return "null";
    }
    switch (column.Type) {
    case CellType::Text:
    case CellType::Name:
        return JsonString(std::string(cell.Text));
    case CellType::Count:
    case CellType::Offset:
        return std::to_string(cell.Number);
    case CellType::Hash:
        return JsonString(HexText8(static_cast<std::uint32_t>(cell.Number)));
    case CellType::Digest:
        return JsonString(HexText16(cell.Number));
    case CellType::Flag:
        return cell.Number != 0 ? "true" : "false";
    case CellType::List:
        return cell.List != nullptr ? JsonList(*cell.List) : "null";
    }
    return "null";
}

// A member and its value; a name that is not UTF-8 also gives its bytes.
std::string JsonMember(const Column& column, const Cell& cell) {
    if (column.Type == CellType::Name && cell.Present) {
        return JsonNameMembers(std::string(column.Key), std::string(cell.Text));
    }
    return JsonString(std::string(column.Key)) + ": " + JsonValue(column, cell);
}

// The row's values in json, without their keys.
std::string JsonValues(const RowKind& kind, std::span<const Cell> cells) {
    std::string values;
    for (std::size_t c = 0; c < kind.Columns.size(); ++c) {
        if (kind.Columns[c].InJson) {
            values += (values.empty() ? "" : ", ") + JsonValue(kind.Columns[c], cells[c]);
        }
    }
    return values;
}

std::string JsonList(const RowList& list) {
    std::string text = "[";
    for (std::size_t r = 0; r < list.Rows.size(); ++r) {
        text += r == 0 ? "" : ", ";
        switch (list.Shape) {
        case ListShape::Objects:
            text += JsonObject(list.Kind, list.Rows[r]);
            break;
        case ListShape::Arrays:
            text += '[';
            text += JsonValues(list.Kind, list.Rows[r]);
            text += ']';
            break;
        case ListShape::Values:
            text += JsonValues(list.Kind, list.Rows[r]);
            break;
        }
    }
    return text + "]";
}

std::vector<std::size_t> TableColumns(const RowKind& kind) {
    std::vector<std::size_t> order = kind.TableOrder;
    if (order.empty()) {
        for (std::size_t c = 0; c < kind.Columns.size(); ++c) {
            order.push_back(c);
        }
    }
    std::erase_if(order, [&](std::size_t c) { return !kind.Columns[c].InTable; });
    return order;
}

// Pads the cell begun at `start` as its column says.
void PadCell(std::string& line, std::size_t start, const Column& column) {
    if (column.Width == 0) {
        return;
    }
    const std::size_t field = column.Width - column.Gap;
    if (line.size() - start < field) {
        line.append(field - (line.size() - start), ' ');
    }
    line.append(column.Gap, ' ');
}
} // namespace

std::string TableHeading(const RowKind& kind) {
    std::string line;
    for (const std::size_t c : TableColumns(kind)) {
        const std::size_t start = line.size();
        line += kind.Columns[c].Heading;
        PadCell(line, start, kind.Columns[c]);
    }
    return line + "\n";
}

std::string TsvHeading(const RowKind& kind) {
    std::string line;
    bool first = true;
    for (const Column& column : kind.Columns) {
        if (!column.InTsv) {
            continue;
        }
        line += std::exchange(first, false) ? "" : "\t";
        if (!column.Group.empty()) {
            line += std::string(column.Group) + "_";
        }
        line += column.Key;
    }
    return line + "\n";
}

std::string TableRow(const RowKind& kind, std::span<const Cell> cells) {
    std::string line;
    for (const std::size_t c : TableColumns(kind)) {
        const std::size_t start = line.size();
        line += PlainText(kind.Columns[c], cells[c], kind.Columns[c].TableAbsent);
        PadCell(line, start, kind.Columns[c]);
    }
    return line + "\n";
}

std::string TsvRow(const RowKind& kind, std::span<const Cell> cells) {
    std::string line;
    bool first = true;
    for (std::size_t c = 0; c < kind.Columns.size(); ++c) {
        if (!kind.Columns[c].InTsv) {
            continue;
        }
        line += std::exchange(first, false) ? "" : "\t";
        line += PlainText(kind.Columns[c], cells[c], kind.Columns[c].TsvAbsent);
    }
    return line + "\n";
}

std::string JsonMembers(const RowKind& kind, std::span<const Cell> cells) {
    std::string object;
    bool first = true;
    const auto separate = [&] {
        object += first ? "" : ", ";
        first = false;
    };
    for (std::size_t c = 0; c < kind.Columns.size();) {
        const Column& column = kind.Columns[c];
        if (!column.InJson) {
            ++c;
            continue;
        }
        if (column.Group.empty()) {
            separate();
            object += JsonMember(column, cells[c]);
            ++c;
            continue;
        }
        // The group's columns follow each other; all absent, the group is null.
        std::size_t end = c;
        bool anyPresent = false;
        while (end < kind.Columns.size() && kind.Columns[end].Group == column.Group) {
            anyPresent = anyPresent || cells[end].Present;
            ++end;
        }
        separate();
        object += JsonString(std::string(column.Group)) + ": ";
        if (!anyPresent) {
            object += "null";
        } else {
            object += "{";
            for (std::size_t g = c; g < end; ++g) {
                object += (g == c ? "" : ", ") + JsonMember(kind.Columns[g], cells[g]);
            }
            object += "}";
        }
        c = end;
    }
    return object;
}

std::string JsonObject(const RowKind& kind, std::span<const Cell> cells) {
    std::string object = "{";
    object += JsonMembers(kind, cells);
    return object + "}";
}

std::string RecordText(const RowKind& kind, std::span<const Cell> cells, ListFormat format) {
    std::string text;
    for (std::size_t c = 0; c < kind.Columns.size(); ++c) {
        const Column& column = kind.Columns[c];
        switch (format) {
        case ListFormat::Table:
            if (column.InTable) {
                std::string heading = std::string(column.Heading) + ":";
                heading.append(kRecordHeading - std::min(kRecordHeading, heading.size()), ' ');
                text += heading + PlainText(column, cells[c], column.TableAbsent) + "\n";
            }
            break;
        case ListFormat::Tsv:
            if (column.InTsv) {
                text += std::string(column.Heading) + "\t" +
                        PlainText(column, cells[c], column.TsvAbsent) + "\n";
            }
            break;
        case ListFormat::Json:
            if (column.InJson) {
                text += std::string(text.empty() ? "{\n" : ",\n") + "  " +
                        JsonString(std::string(column.Key)) + ": " + JsonValue(column, cells[c]);
            }
            break;
        }
    }
    return format == ListFormat::Json ? text + "\n}\n" : text;
}

} // namespace gritwheel
