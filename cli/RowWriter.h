#pragma once

#include "ListFormat.h"
#include "StandardOutput.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel::cli {

// What a cell holds, which decides how each format writes it.
enum class CellType {
    Text,   // as it is; a json string
    Name,   // an entry's or archive's name: escaped in table and tsv; in json its string, and
            // beside a name that is not UTF-8 "name_bytes" with its bytes in hexadecimal
    Count,  // unsigned decimal; a json number
    Offset, // eight hexadecimal digits in table and tsv; a json number
    Hash,   // eight hexadecimal digits; a json string, so that it reads as it is shown
    Digest, // sixteen hexadecimal digits; a json string
    Flag,   // a json true or false (Number 0 or not); shown in json alone
    List,   // rows of a kind of their own, a RowList; a json array, shown in json alone
};

struct RowList;

// One named, typed column of a row kind.
struct Column {
    std::string_view Key;     // json's member and tsv's heading
    std::string_view Heading; // the table's
    // The table's cell: its text padded with blanks to Width - Gap, never cut, then Gap blanks.
    // 0 for the last column, which is neither padded nor followed by blanks.
    std::size_t Width = 0;
    std::size_t Gap = 0;
    CellType Type = CellType::Text;
    // In json a member of this object, which is null when all its cells are; in tsv's heading
    // "GROUP_KEY".
    std::string_view Group = {};
    // What table and tsv show for an absent cell; json gives null.
    std::string_view TableAbsent = {};
    std::string_view TsvAbsent = {};
    bool InJson = true;
    bool InTable = true;
    bool InTsv = true;
};

// A kind of row: its columns in tsv's and json's order, and the table's order of them.
struct RowKind {
    std::vector<Column> Columns;
    std::vector<std::size_t> TableOrder; // empty: the columns' own order
};

// One cell: absent, a number (Count, Offset, Hash, Digest, Flag), a text (Text, Name) or a list.
struct Cell {
    bool Present = false;
    std::uint64_t Number = 0;
    std::string_view Text;
    const RowList* List = nullptr;

    static Cell Absent() { return {}; }
    static Cell Of(std::uint64_t number) { return {true, number, {}, nullptr}; }
    static Cell Of(std::string_view text) { return {true, 0, text, nullptr}; }
    static Cell Of(const RowList& list) { return {true, 0, {}, &list}; }
};

// How a list's rows read in json: each row an object, each row an array of its values, or, for
// a kind of one column, each row that value alone.
enum class ListShape { Objects, Arrays, Values };

// Rows held as one cell: in json an array on one line.
struct RowList {
    RowKind Kind;
    ListShape Shape = ListShape::Objects;
    std::vector<std::vector<Cell>> Rows;
};

// The heading line of a kind (table and tsv), with its line end.
std::string TableHeading(const RowKind& kind);
std::string TsvHeading(const RowKind& kind);
// One row, with its line end (table, tsv) or as one json object without one.
std::string TableRow(const RowKind& kind, std::span<const Cell> cells);
std::string TsvRow(const RowKind& kind, std::span<const Cell> cells);
std::string JsonObject(const RowKind& kind, std::span<const Cell> cells);

// One record of a kind, a line a column: "Heading:" padded to kRecordHeading and the value in
// table, the heading, a tab and the value in tsv; in json one object, a member a line.
inline constexpr std::size_t kRecordHeading = 19;
std::string RecordText(const RowKind& kind, std::span<const Cell> cells, ListFormat format);

// The rows of one kind as a listing in one of the formats: a heading line (table, tsv), or a
// json array with one object a line. Rows are written as they come, so any count prints in
// bounded memory; Finish ends the listing, also one cut short by an error.
class RowWriter {
public:
    RowWriter(StandardOutput& out, ListFormat format, RowKind kind)
        : out_(out), format_(format), kind_(std::move(kind)) {}

    void Row(std::span<const Cell> cells);
    void Finish();

private:
    void BeginOnce();

    StandardOutput& out_;
    ListFormat format_;
    RowKind kind_;
    bool begun_ = false;
    bool anyRow_ = false;
};

// Rows in groups, each headed by a record of a kind of its own. In json an array of the heads'
// objects, one a line, each with its group's rows as an array, a row a line, in its last member
// RowsKey; in table each group begins with its head's line and the rows' heading; in tsv the
// rows' heading comes once, before the first group, and each group begins with "# " and its
// head's line. Rows are written as they come; Finish ends the listing.
class GroupedRowWriter {
public:
    GroupedRowWriter(StandardOutput& out, ListFormat format, RowKind head, std::string_view rowsKey,
                     RowKind rows);

    // The head's cells for json, its line for table and tsv.
    void BeginGroup(std::span<const Cell> head, std::string_view line);
    void Row(std::span<const Cell> cells);
    // Ends the group begun, if one is.
    void EndGroup();
    void Finish();

private:
    StandardOutput& out_;
    ListFormat format_;
    RowKind head_;
    std::string_view rowsKey_;
    RowKind rows_;
    bool anyGroup_ = false;
    bool inGroup_ = false;
    bool anyRowInGroup_ = false;
};

} // namespace gritwheel::cli
