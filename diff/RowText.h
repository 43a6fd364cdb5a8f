#pragma once

#include "ListFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Rows of named, typed columns as text: the table, tsv and json forms every listing shares.
namespace gritwheel {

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
// The object's members without its braces, for an object that goes on with more.
std::string JsonMembers(const RowKind& kind, std::span<const Cell> cells);

// One record of a kind, a line a column: "Heading:" padded to kRecordHeading and the value in
// table, the heading, a tab and the value in tsv; in json one object, a member a line.
inline constexpr std::size_t kRecordHeading = 19;
std::string RecordText(const RowKind& kind, std::span<const Cell> cells, ListFormat format);

} // namespace gritwheel
