#include "platform/FileErrors.h"
#include "platform/NewFile.h"
#include "support/CoreFixture.h"
#include "xpac/UnpackRun.h"

#include <gtest/gtest.h>
#include <utility>

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::PathHashOf;
using testing::RecordingSink;
using testing::TempFolder;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;

// One entry of a case: its path, its data, and whether its range runs past the archive's end.
struct CaseEntry {
    std::string Path;
    std::string Data;
    bool PastTheEnd = false;
};

struct WritersCase {
    std::string Name;
    std::vector<CaseEntry> Entries;
    Files Before; // files in the output folder before the run
    std::vector<std::string> FoldersBefore;
    std::uint32_t RowsShown = 0; // with one writer, what the others must match
};

// Entries of folders "a" and "b" taken in turns: a's large, so that b's writer runs ahead.
std::vector<CaseEntry> Interleaved(std::size_t pairs) {
    std::vector<CaseEntry> entries;
    for (std::size_t i = 0; i < pairs; ++i) {
        entries.push_back({"a/" + std::to_string(i) + ".bin", std::string(96 * 1024, 'a')});
        entries.push_back({"b/" + std::to_string(i) + ".txt", "b" + std::to_string(i)});
    }
    return entries;
}

std::vector<WritersCase> Cases() {
    std::vector<WritersCase> cases;
    {
        WritersCase c{"LaterDuplicatesWin", {}, {}, {}, 0};
        for (int round = 0; round < 3; ++round) {
            for (const char* folder : {"x/", "y/deep/", "z/", ""}) {
                for (int i = 0; i < 20; ++i) {
                    c.Entries.push_back({std::string(folder) + std::to_string(i % 7),
                                         "round " + std::to_string(round) + " " + folder});
                }
            }
        }
        // The same file spelled as another folder path.
        c.Entries.push_back({"x//./3", "spelled apart"});
        c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"FailureTakesBackTheNamesGivenAfterIt", Interleaved(40), {}, {}, 0};
        c.Entries[60].PastTheEnd = true; // a/30
        // A folder first needed after the failure.
        for (int i = 0; i < 10; ++i) {
            c.Entries.push_back({"e/" + std::to_string(i), "e"});
        }
        c.RowsShown = 61;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"TheFirstFailureInEntryOrderIsReported", Interleaved(40), {}, {}, 0};
        c.Entries[40].PastTheEnd = true; // a/20; b/25 below cannot be made: a folder holds it
        c.FoldersBefore = {"b/25.txt"};
        c.RowsShown = 41;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"OlderFilesAfterAFailureSurvive", Interleaved(40), {}, {}, 0};
        c.Entries[50].PastTheEnd = true; // a/25
        c.Before = {{"b/10.txt", "old 10"}, {"b/30.txt", "old 30"}, {"a/35.bin", "old a"}};
        c.RowsShown = 51;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"OlderFilesAreReplacedInOrder", Interleaved(30), {}, {}, 0};
        c.Before = {{"b/3.txt", "old 3"}, {"a/29.bin", "old a"}, {"b/29.txt", "old 29"}};
        c.Entries.push_back({"b/3.txt", "again"});
        c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        cases.push_back(std::move(c));
    }
    {
        // A file where a later entry needs a folder, and a folder where a later one needs a file.
        WritersCase c{"FileAndFolderOfOneName", Interleaved(10), {}, {}, 0};
        c.Entries.insert(c.Entries.begin() + 4, {"c", "file c"});
        c.Entries.push_back({"c/inside.txt", "cannot be"});
        c.Entries.push_back({"b/more.txt", "after"});
        c.RowsShown = 22;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"FolderAndFileOfOneName", Interleaved(10), {}, {}, 0};
        c.Entries.insert(c.Entries.begin() + 4, {"d/inside.txt", "in d"});
        c.Entries.push_back({"d", "cannot be"});
        c.Entries.push_back({"b/more.txt", "after"});
        c.RowsShown = 22;
        cases.push_back(std::move(c));
    }
    return cases;
}

// What a run left: its rows, what the sink heard, the error's text and the output tree.
struct RunResult {
    std::vector<std::string> Rows;
    std::vector<std::uint32_t> Done;
    std::vector<RunOutcome> Ended;
    std::string Error;
    Files Tree;
};

std::string WithoutFolder(std::string text, const std::string& folder) {
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder)) {
        text.replace(at, folder.size(), "<folder>");
    }
    return text;
}

RunResult RunCase(const WritersCase& c, unsigned jobs) {
    TempFolder folder;
    std::vector<BuiltEntry> built;
    std::vector<std::string> names;
    for (const CaseEntry& entry : c.Entries) {
        built.push_back({PathHashOf(entry.Path), entry.Data, 0, 0});
        names.push_back(entry.Path);
    }
    std::string bytes = BuildArchive(built, false);
    for (std::size_t i = 0; i < c.Entries.size(); ++i) {
        if (c.Entries[i].PastTheEnd) {
            auto* record = reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize +
                           i * kXpacEntrySize;
            XpacEntry entry = DecodeEntry(record, false);
            entry.DataSize = static_cast<std::uint32_t>(bytes.size() - entry.DataOffset + 1);
            EncodeEntry(entry, false, record);
        }
    }
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, bytes);
    for (const auto& [path, data] : c.Before) {
        fs::create_directories(fs::path(folder / ("game/" + path)).parent_path());
        WriteFile(folder / ("game/" + path), data);
    }
    for (const std::string& path : c.FoldersBefore) {
        fs::create_directories(folder / ("game/" + path));
    }
    RecordingSink sink;
    RunResult result;
    try {
        UnpackArchive(archive, testing::NameBaseOf(names), sink, UnpackOptions{{}, jobs});
    } catch (const FileError& error) {
        result.Error = WithoutFolder(error.what(), folder.Path().string());
    }
    for (const testing::Row& row : sink.rows) {
        result.Rows.push_back(std::to_string(row.Index) + " " + row.Name);
    }
    result.Done = sink.entriesDone;
    result.Ended = sink.ended;
    // Large contents by size and hash, so that a difference prints short.
    for (const auto& [path, content] : testing::TreeSnapshot(folder.Path() / "game")) {
        result.Tree[path] = content.size() <= 64
                                ? content
                                : std::to_string(content.size()) + " bytes, " +
                                      std::to_string(std::hash<std::string>{}(content));
    }
    return result;
}

// What one tree holds that the other lacks or holds otherwise.
std::string Differences(const Files& seen, const Files& expected) {
    std::string text;
    for (const auto& [path, content] : seen) {
        const auto found = expected.find(path);
        if (found == expected.end()) {
            text += "extra " + path + "; ";
        } else if (found->second != content) {
            text += "changed " + path + ": " + content + "; ";
        }
    }
    for (const auto& [path, content] : expected) {
        if (!seen.contains(path)) {
            text += "missing " + path + "; ";
        }
    }
    return text;
}

// The cases hold megabytes, and the program makes its parameters whenever it starts (CTest
// starts it once per case): they are made once and taken by index, not copied as parameters.
const std::vector<WritersCase>& AllCases() {
    static const std::vector<WritersCase> cases = Cases();
    return cases;
}

class WritersTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WritersTest, SeveralWritersLeaveWhatOneLeaves) {
    const WritersCase& c = AllCases()[GetParam()];
    const RunResult one = RunCase(c, 1);
    ASSERT_EQ(one.Rows.size(), c.RowsShown) << one.Error;
    EXPECT_EQ(one.Ended.size(), 1u);
    for (const unsigned jobs : {2u, 4u, 8u}) {
        // Again and again: which writer runs ahead differs from run to run.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const RunResult several = RunCase(c, jobs);
            EXPECT_EQ(several.Error, one.Error) << jobs << " writers";
            EXPECT_EQ(several.Rows, one.Rows) << jobs << " writers";
            EXPECT_EQ(several.Done, one.Done) << jobs << " writers";
            EXPECT_EQ(several.Ended, one.Ended) << jobs << " writers";
            EXPECT_EQ(Differences(several.Tree, one.Tree), "") << jobs << " writers";
        }
    }
    // Files that start under a temporary name take their names and give them back otherwise.
    ChooseNewFileWay(NewFileWay::UnderTemporaryName);
    const RunResult named = RunCase(c, 4);
    ChooseDefaultNewFileWay();
    EXPECT_EQ(named.Error, one.Error);
    EXPECT_EQ(named.Rows, one.Rows);
    EXPECT_EQ(Differences(named.Tree, one.Tree), "");
}

INSTANTIATE_TEST_SUITE_P(Runs, WritersTest, ::testing::Range<std::size_t>(0, AllCases().size()),
                         [](const auto& test) { return AllCases()[test.param].Name; });

} // namespace
} // namespace gritwheel
