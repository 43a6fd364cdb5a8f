// The one writer of rows: how each format writes each kind of cell.
#include "cli/RowWriter.h"

#include "cli/StandardOutput.h"

#include <gtest/gtest.h>

namespace {

using gritwheel::Cell;
using gritwheel::CellType;
using gritwheel::RowKind;
using gritwheel::RowList;

// A name shown last in the table and first elsewhere, a grouped pair, and columns of one format.
const RowKind& Kind() {
    static const RowKind kind{
        {{"name", "Name", 0, 0, CellType::Name},
         {"state", "State", 6, 1, CellType::Text},
         {"offset", "Off", 10, 2, CellType::Offset, "side", "-", ""},
         {"size", "Size", 6, 1, CellType::Count, "side", "-", ""},
         {"hash", "Hash", 10, 2, CellType::Hash},
         {"digest", "Digest", 0, 0, CellType::Digest, {}, {}, {}, true, false, false},
         {"note", "Note", 0, 0, CellType::Text, {}, "?", "?", false, false, true}},
        {1, 2, 3, 4, 0}};
    return kind;
}

struct RowCase {
    const char* What;
    std::vector<Cell> Cells;
    std::string Table;
    std::string Tsv;
    std::string Json;
};

TEST(RowWriterTest, EachFormatWritesEachCellByItsOwnRule) {
    EXPECT_EQ(TableHeading(Kind()), "State Off       Size  Hash      Name\n");
    EXPECT_EQ(TsvHeading(Kind()), "name\tstate\tside_offset\tside_size\thash\tnote\n");
    const std::vector<RowCase> cases = {
        {"every cell given",
         {Cell::Of("a\tb.txt"), Cell::Of("same"), Cell::Of(0x2C), Cell::Of(3), Cell::Of(0xABCD),
          Cell::Of(0xFF), Cell::Of("n")},
         "same  0000002C  3     0000ABCD  a\\tb.txt\n",
         "a\\tb.txt\tsame\t0000002C\t3\t0000ABCD\tn\n",
         "{\"name\": \"a\\u0009b.txt\", \"state\": \"same\", \"side\": {\"offset\": 44, \"size\": "
         "3}, "
         "\"hash\": \"0000ABCD\", \"digest\": \"00000000000000FF\"}"},
        {"cells longer than their column are never cut and keep their blanks",
         {Cell::Of("x"), Cell::Of("changed"), Cell::Of(0xFFFFFFFF), Cell::Of(4294967295u),
          Cell::Of(1), Cell::Of(0), Cell::Of("n")},
         "changed FFFFFFFF  4294967295 00000001  x\n",
         "x\tchanged\tFFFFFFFF\t4294967295\t00000001\tn\n",
         "{\"name\": \"x\", \"state\": \"changed\", \"side\": {\"offset\": 4294967295, \"size\": "
         "4294967295}, \"hash\": \"00000001\", \"digest\": \"0000000000000000\"}"},
        {"absent cells: the column's texts, null, and a group of them null",
         {Cell::Of("x"), Cell::Absent(), Cell::Absent(), Cell::Absent(), Cell::Of(1),
          Cell::Absent(), Cell::Absent()},
         "      -         -     00000001  x\n",
         "x\t\t\t\t00000001\t?\n",
         "{\"name\": \"x\", \"state\": null, \"side\": null, \"hash\": \"00000001\", \"digest\": "
         "null}"},
        {"a name that is not UTF-8 gives its bytes",
         {Cell::Of("caf\xE9"), Cell::Of("s"), Cell::Of(1), Cell::Absent(), Cell::Of(1), Cell::Of(1),
          Cell::Of("n")},
         "s     00000001  -     00000001  caf\xE9\n",
         "caf\xE9\ts\t00000001\t\t00000001\tn\n",
         "{\"name\": \"caf\\u00E9\", \"name_bytes\": \"636166E9\", \"state\": \"s\", \"side\": "
         "{\"offset\": 1, \"size\": null}, \"hash\": \"00000001\", \"digest\": "
         "\"0000000000000001\"}"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(TableRow(Kind(), c.Cells), c.Table);
        EXPECT_EQ(TsvRow(Kind(), c.Cells), c.Tsv);
        EXPECT_EQ(JsonObject(Kind(), c.Cells), c.Json);
    }
}

// A record is a line a column in table and tsv and one object in json; a column may be in one
// of the two alone.
TEST(RowWriterTest, ARecordIsALineAColumnOrOneObject) {
    using gritwheel::ListFormat;
    const RowKind kind{{{"path", "Archive", 0, 0, CellType::Text},
                        {"big", {}, 0, 0, CellType::Flag, {}, {}, {}, true, false, false},
                        {"start", "Data start", 0, 0, CellType::Count, {}, "none", "none"},
                        {{}, "Gaps", 0, 0, CellType::Text, {}, {}, {}, false, true, true},
                        {"gaps", {}, 0, 0, CellType::List, {}, {}, {}, true, false, false}},
                       {}};
    const RowList gaps{{{{"start", "", 0, 0, CellType::Count}}, {}},
                       gritwheel::ListShape::Objects,
                       {{Cell::Of(4)}}};
    const Cell cells[] = {Cell::Of("g.xpac"), Cell::Of(1), Cell::Absent(), Cell::Of("2, 8 bytes"),
                          Cell::Of(gaps)};
    EXPECT_EQ(RecordText(kind, cells, ListFormat::Table), "Archive:           g.xpac\n"
                                                          "Data start:        none\n"
                                                          "Gaps:              2, 8 bytes\n");
    EXPECT_EQ(RecordText(kind, cells, ListFormat::Tsv),
              "Archive\tg.xpac\nData start\tnone\nGaps\t2, 8 bytes\n");
    EXPECT_EQ(RecordText(kind, cells, ListFormat::Json),
              "{\n  \"path\": \"g.xpac\",\n  \"big\": true,\n  \"start\": null,\n  \"gaps\": "
              "[{\"start\": 4}]\n}\n");
}

// A list is one json array on one line, of objects, of arrays or of values, empty as "[]";
// its texts and names keep the cells' own rules.
TEST(RowWriterTest, AListIsOneJsonArrayInTheShapeItAsks) {
    using gritwheel::ListShape;
    const RowKind pair{{{"name", "", 0, 0, CellType::Name},
                        {"size", "", 0, 0, CellType::Count},
                        {"hidden", "", 0, 0, CellType::Count, {}, {}, {}, false}},
                       {}};
    const std::vector<std::vector<Cell>> rows = {{Cell::Of("caf\xE9"), Cell::Of(2), Cell::Of(9)},
                                                 {Cell::Of("b"), Cell::Absent(), Cell::Of(9)}};
    struct ListCase {
        ListShape Shape;
        std::vector<std::vector<Cell>> Rows;
        std::string Json;
    };
    const std::vector<ListCase> cases = {
        {ListShape::Objects, rows,
         "[{\"name\": \"caf\\u00E9\", \"name_bytes\": \"636166E9\", \"size\": 2}, {\"name\": "
         "\"b\", \"size\": null}]"},
        {ListShape::Arrays, rows, "[[\"caf\\u00E9\", 2], [\"b\", null]]"},
        {ListShape::Objects, {}, "[]"},
        {ListShape::Arrays, {}, "[]"},
    };
    const RowKind holder{{{"list", "", 0, 0, CellType::List}}, {}};
    for (const ListCase& c : cases) {
        const RowList list{pair, c.Shape, c.Rows};
        const Cell cell = Cell::Of(list);
        EXPECT_EQ(JsonObject(holder, {&cell, 1}), "{\"list\": " + c.Json + "}");
    }
    const RowList numbers{{{{"entry", "", 0, 0, CellType::Count}}, {}},
                          ListShape::Values,
                          {{Cell::Of(6)}, {Cell::Of(7)}}};
    const Cell cell = Cell::Of(numbers);
    EXPECT_EQ(JsonObject(holder, {&cell, 1}), "{\"list\": [6, 7]}");
}

// Groups: an empty group still opens and closes its array, and no group at all leaves table
// and tsv empty and json an empty array.
TEST(RowWriterTest, GroupsHeadTheirRowsInEachFormat) {
    using gritwheel::ListFormat;
    using gritwheel::cli::GroupedRowWriter;
    using gritwheel::cli::StandardOutput;
    const RowKind head{
        {{"archive", "", 0, 0, CellType::Text}, {"count", "", 0, 0, CellType::Count}}, {}};
    const RowKind rows{
        {{"hash", "Hash", 10, 2, CellType::Hash}, {"size", "Size", 0, 0, CellType::Count}}, {}};
    struct Group {
        std::string Archive;
        std::vector<std::uint32_t> Sizes;
    };
    struct GroupCase {
        const char* What;
        ListFormat Format;
        std::vector<Group> Groups;
        std::string Output;
    };
    const std::vector<Group> two = {{"a", {1, 2}}, {"b", {}}};
    const std::vector<GroupCase> cases = {
        {"json", ListFormat::Json, two,
         "[\n  {\"archive\": \"a\", \"count\": 2, \"rows\": [\n    {\"hash\": \"00000001\", "
         "\"size\": 1},\n    {\"hash\": \"00000002\", \"size\": 2}\n  ]},\n  {\"archive\": \"b\", "
         "\"count\": 0, \"rows\": []}\n]\n"},
        {"table", ListFormat::Table, two,
         "a has 2\nHash      Size\n00000001  1\n00000002  2\nb has 0\nHash      Size\n"},
        {"tsv", ListFormat::Tsv, two,
         "hash\tsize\n# a has 2\n00000001\t1\n00000002\t2\n# b has 0\n"},
        {"json, no group", ListFormat::Json, {}, "[]\n"},
        {"table, no group", ListFormat::Table, {}, ""},
        {"tsv, no group", ListFormat::Tsv, {}, ""},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.What);
        testing::internal::CaptureStdout();
        {
            StandardOutput out(false);
            GroupedRowWriter writer(out, c.Format, head, "rows", rows);
            for (const Group& group : c.Groups) {
                const std::string line =
                    group.Archive + " has " + std::to_string(group.Sizes.size());
                const Cell headCells[] = {Cell::Of(group.Archive), Cell::Of(group.Sizes.size())};
                writer.BeginGroup(headCells, line);
                for (const std::uint32_t size : group.Sizes) {
                    const Cell cells[] = {Cell::Of(size), Cell::Of(size)};
                    writer.Row(cells);
                }
                writer.EndGroup();
                writer.EndGroup(); // a second end changes nothing
            }
            writer.Finish();
            out.Flush();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.Output);
    }
}

} // namespace
