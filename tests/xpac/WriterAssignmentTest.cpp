/*
 * Checks how entries are dealt out to writers: which writer gets each, and whether it must first
 * wait for all entries before it. A test feeds one WriterAssignment a run of folders, names and
 * sizes; the answers depend on earlier calls, so the order of calls is part of each case.
 */
#include "xpac/WriterAssignment.h"

#include "platform/PathParts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace gritwheel {
namespace {

// The tables write the host's separator as "/".
std::string Host(std::string text) {
    // Changes nothing where the host's separator is "/" already.
    std::replace(text.begin(), text.end(), '/', kPathSeparator);
    return text;
}

// Folder ends in "/" or is empty for the top; AfterAllBefore is the answer expected.
struct Step {
    const char* Folder;
    const char* File;
    bool AfterAllBefore;
};

struct WaitCase {
    const char* Name;
    std::vector<Step> Steps;
};

TEST(WriterAssignmentTest, ANameUsedAsFileAndAsFolderWaitsForAllBefore) {
    // A wait is asked for once per clash. In the "p/q/" case, "q" is known as a folder only
    // through the path of "1", so the file "q" waits, but "r" after it doesn't.
    const WaitCase cases[] = {
        {"a folder takes a file's name", {{"a/", "x", false}, {"a/x/", "y", true}}},
        {"a file takes a folder's name, in another case",
         {{"a/b/", "y", false}, {"a/", "B", true}}},
        {"a folder below a file's name", {{"", "top", false}, {"TOP/deep/", "f", true}}},
        {"a folder spelled apart", {{"x/", "f", false}, {"x//./f/", "g", true}}},
        {"a folder met as a parent first, a file of its name later",
         {{"p/q/", "1", false}, {"p/", "q", true}, {"p/", "r", false}}},
        {"in the folder of the entry before, after a folder inside it",
         {{"m/", "a", false}, {"m/n/", "b", false}, {"m/", "n", true}, {"m/", "c", false}}},
        {"names of other folders and duplicates",
         {{"a/", "x", false},
          {"b/x/", "y", false},
          {"b/", "y", false},
          {"a/", "x", false},
          {"a/", "X", false}}},
    };
    for (const WaitCase& c : cases) {
        // A new assignment for each case, or names of one would clash with the next.
        WriterAssignment assignment(4);
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const Step& step = c.Steps[i];
            EXPECT_EQ(assignment.For(Host(step.Folder), step.File, 10).AfterAllBefore,
                      step.AfterAllBefore)
                << c.Name << ", step " << i;
        }
    }
}

TEST(WriterAssignmentTest, FoldersGoToTheLeastLoadedWriterAndStayThere) {
    WriterAssignment assignment(3);
    const unsigned a = assignment.For(Host("a/"), "1", 10).Writer;
    const unsigned b = assignment.For(Host("b/"), "1", 10).Writer;
    const unsigned c = assignment.For(Host("c/"), "1", 10).Writer;
    // Which writer a folder gets is left open; only that the three differ is checked.
    EXPECT_EQ((std::set<unsigned>{a, b, c}).size(), 3u);
    EXPECT_EQ(assignment.For(Host("a/"), "2", 10).Writer, a);
    EXPECT_EQ(assignment.For(Host("A/"), "3", 10).Writer, a);
    EXPECT_EQ(assignment.For(Host("b//"), "2", 10).Writer, b);
    // By now "a/" has been given 30 bytes, "b/" 20 and "c/" 10, yet "a/" stays where it was: load
    // counts only when a folder is first placed.
    EXPECT_EQ(assignment.For(Host("a/"), "4", 10).Writer, a);
}

TEST(WriterAssignmentTest, BigEntriesOfOneFolderSpreadAndTheirNamesFollowThem) {
    constexpr std::uint64_t kBig = WriterAssignment::kBigEntry;
    WriterAssignment assignment(4);
    const std::string folder = Host("big/");
    const unsigned small = assignment.For(folder, "s", 10).Writer;
    std::vector<unsigned> big;
    for (const char* name : {"0.bin", "1.bin", "2.bin", "3.bin"}) {
        big.push_back(assignment.For(folder, name, kBig).Writer);
    }
    // Four big entries on four writers, so one of them shares the writer of "s".
    EXPECT_EQ(std::set<unsigned>(big.begin(), big.end()).size(), 4u);
    // Later entries of a big one's name, small or big, in any case, follow it.
    EXPECT_EQ(assignment.For(folder, "1.BIN", 10).Writer, big[1]);
    // Size alone would let this one go elsewhere, but two entries of one file on different writers
    // could finish in either order.
    EXPECT_EQ(assignment.For(folder, "2.bin", kBig).Writer, big[2]);
    // A big entry whose name was first given to a small one stays with it.
    EXPECT_EQ(assignment.For(folder, "s", kBig).Writer, small);
    // A new small name still goes to the folder's own writer after the big ones have spread.
    EXPECT_EQ(assignment.For(folder, "t", 10).Writer, small);
}

} // namespace
} // namespace gritwheel
