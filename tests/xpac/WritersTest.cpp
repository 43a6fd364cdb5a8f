#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/TemporaryNameRegistry.h"
#include "support/CoreFixture.h"
#include "xpac/UnpackRun.h"
#include "xpac/WriterAssignment.h"
#include "xpac/WriterLimit.h"
#include "xpac/WriterPool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    std::uint32_t RowsShown = 0;   // with one writer, what the others must match
    std::set<std::size_t> LeftOut; // positions of the entries the selection leaves out
    // Links in the output folder before the run, and where they point: kOutside's files, its
    // folder, its FIFO, or nothing.
    Files LinksBefore;
    // What one writer leaves under some of the names, "game/" or kOutside's.
    Files Expected;
};

// Beside the output folder: what links in it point at.
const std::string kOutside = "outside/";
const std::string kOutsideFile = kOutside + "target.txt";
const std::string kOutsideFolder = kOutside + "folder";
const std::string kNothing = kOutside + "nothing";
// Not below kOutside: a snapshot would open it.
const std::string kFifo = "fifo";

// Entries of folders "a" and "b" taken in turns: a's large, so that b's writer runs ahead.
std::vector<CaseEntry> Interleaved(std::size_t pairs) {
    std::vector<CaseEntry> entries;
    for (std::size_t i = 0; i < pairs; ++i) {
        entries.push_back({"a/" + std::to_string(i) + ".bin", std::string(96 * 1024, 'a')});
        entries.push_back({"b/" + std::to_string(i) + ".txt", "b" + std::to_string(i)});
    }
    return entries;
}

// Big enough to leave its folder's writer.
constexpr std::size_t kBig = WriterAssignment::kBigEntry;

std::vector<WritersCase> Cases() {
    std::vector<WritersCase> cases;
    {
        WritersCase c{"LaterDuplicatesWin", {}, {}, {}, 0, {}, {}, {}};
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
        WritersCase c{
            "FailureTakesBackTheNamesGivenAfterIt", Interleaved(40), {}, {}, 0, {}, {}, {}};
        c.Entries[60].PastTheEnd = true; // a/30
        // A folder first needed after the failure.
        for (int i = 0; i < 10; ++i) {
            c.Entries.push_back({"e/" + std::to_string(i), "e"});
        }
        c.RowsShown = 61;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{
            "TheFirstFailureInEntryOrderIsReported", Interleaved(40), {}, {}, 0, {}, {}, {}};
        c.Entries[40].PastTheEnd = true; // a/20; b/25 below cannot be made: a folder holds it
        c.FoldersBefore = {"b/25.txt"};
        c.RowsShown = 41;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"OlderFilesAfterAFailureSurvive", Interleaved(40), {}, {}, 0, {}, {}, {}};
        c.Entries[50].PastTheEnd = true; // a/25
        c.Before = {{"b/10.txt", "old 10"}, {"b/30.txt", "old 30"}, {"a/35.bin", "old a"}};
        c.RowsShown = 51;
        cases.push_back(std::move(c));
    }
    {
        WritersCase c{"OlderFilesAreReplacedInOrder", Interleaved(30), {}, {}, 0, {}, {}, {}};
        c.Before = {{"b/3.txt", "old 3"}, {"a/29.bin", "old a"}, {"b/29.txt", "old 29"}};
        c.Entries.push_back({"b/3.txt", "again"});
        c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        cases.push_back(std::move(c));
    }
    {
        // Replaced ahead of the failure by b's writer, twice over, or first made new and then
        // replaced: the older files come back as they were, large ones too.
        WritersCase c{"ReplacedFilesAfterAFailureComeBack", Interleaved(20), {}, {}, 0, {}, {}, {}};
        for (std::size_t i = 0; i < c.Entries.size(); i += 2) {
            c.Entries[i].Data = std::string(256 * 1024, 'a'); // b's writer gets well ahead
        }
        c.Entries[38].PastTheEnd = true; // a/19
        c.Before = {{"b/19.txt", std::string(100 * 1024, 'o')},
                    {"b/22.txt", "old 22"},
                    {"a/1.bin", "old a"}};
        for (const char* again : {"b/19.txt", "b/25.txt", "b/25.txt", "b/5.txt", "b/22.txt"}) {
            c.Entries.push_back({again, std::string("again ") + again});
        }
        c.RowsShown = 39;
        cases.push_back(std::move(c));
    }
    {
        // What replaced older files before the failure stays, and nothing kept aside is left.
        WritersCase c{"ReplacedFilesBeforeAFailureStay", Interleaved(40), {}, {}, 0, {}, {}, {}};
        c.Entries[70].PastTheEnd = true; // a/35
        c.Before = {{"b/2.txt", "old 2"}, {"a/3.bin", "old a"}, {"b/20.txt", "old 20"}};
        c.Entries.insert(c.Entries.begin() + 30, {"b/2.txt", "again 2"});
        c.RowsShown = 72;
        cases.push_back(std::move(c));
    }
    {
        // Every file replaces an older one, a failure in the middle: what came before it stays,
        // every older file after it comes back, however many were kept aside at once.
        WritersCase c{"EveryOlderFileAroundAFailure", Interleaved(40), {}, {}, 0, {}, {}, {}};
        c.Entries[50].PastTheEnd = true; // a/25
        for (const CaseEntry& entry : c.Entries) {
            c.Before[entry.Path] = "old " + entry.Path;
        }
        c.RowsShown = 51;
        cases.push_back(std::move(c));
    }
    {
        // Big entries of one folder go to other writers; a later entry of one of their names
        // (in another case too) must still come after it.
        WritersCase c{"BigEntriesOfOneFolderOnSeveralWriters", {}, {}, {}, 0, {}, {}, {}};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            c.Entries.push_back(
                {"big/" + n + ".bin", std::string(kBig, static_cast<char>('0' + i))});
            c.Entries.push_back({"big/" + n + ".txt", "small " + n});
        }
        c.Entries.push_back({"big/1.bin", "small again"});
        c.Entries.push_back({"BIG/2.BIN", "small in another case"});
        c.Entries.push_back({"big/3.txt", std::string(kBig, 't')});
        c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        cases.push_back(std::move(c));
    }
    {
        // A big entry fails while the others are copied beside it; one replaced an older file.
        WritersCase c{"AFailureAmongBigEntries", {}, {}, {}, 0, {}, {}, {}};
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            c.Entries.push_back(
                {"big/" + n + ".bin", std::string(kBig, static_cast<char>('0' + i))});
            c.Entries.push_back({"big/" + n + ".txt", "small " + n});
        }
        c.Entries[2].PastTheEnd = true; // big/1.bin
        c.Before = {{"big/3.bin", "old 3"}, {"big/0.txt", "old 0"}};
        c.Entries.push_back({"big/0.bin", "small again"});
        c.RowsShown = 3;
        cases.push_back(std::move(c));
    }
    // Big entries of two folders spread over the writers, some replacing older files, and a
    // small entry that fails before, between or after them. It waits behind many small files
    // of its folder's writer, so the big entries after it are made and replace older files
    // ahead: they go, the older files come back, what came before stays.
    struct FailureAmongBig {
        const char* Name;
        std::size_t BigBefore; // big entries before the small files and the failing entry
        bool Failing;
    };
    for (const FailureAmongBig& row : {FailureAmongBig{"AFailureBeforeBigEntries", 0, true},
                                       FailureAmongBig{"AFailureBetweenBigEntries", 2, true},
                                       FailureAmongBig{"AFailureAfterBigEntries", 4, true},
                                       FailureAmongBig{"BigEntriesReplaceOlderFiles", 2, false}}) {
        const std::vector<CaseEntry> big{{"big/0.bin", std::string(kBig, '0')},
                                         {"big/1.bin", std::string(kBig, '1')},
                                         {"other/2.bin", std::string(kBig, '2')},
                                         {"big/3.bin", std::string(kBig, '3')}};
        const auto bigBefore = big.begin() + static_cast<std::ptrdiff_t>(row.BigBefore);
        WritersCase c{row.Name, {big.begin(), bigBefore}, {}, {}, 0, {}, {}, {}};
        for (int i = 0; i < 300; ++i) {
            c.Entries.push_back({"s/" + std::to_string(i) + ".txt", "small"});
        }
        if (row.Failing) {
            // A folder in its way: a range past the end would make it big, on a writer of its own.
            c.Entries.push_back({"s/failing.txt", "x"});
            c.FoldersBefore = {"s/failing.txt"};
            c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        }
        c.Entries.insert(c.Entries.end(), bigBefore, big.end());
        c.Entries.push_back({"s/20.txt", "small again"});
        c.Entries.push_back({"big/1.bin", "small after big"});
        if (!row.Failing) {
            c.RowsShown = static_cast<std::uint32_t>(c.Entries.size());
        }
        c.Before = {{"big/1.bin", "old 1"},
                    {"other/2.bin", std::string(100 * 1024, 'o')},
                    {"big/3.bin", "old 3"},
                    {"s/20.txt", "old s20"}};
        cases.push_back(std::move(c));
    }
    // A file where a later entry needs a folder, and a folder where a later one needs a file.
    struct OneName {
        const char* Name;
        CaseEntry Early;
        CaseEntry Late;
    };
    for (const OneName& row :
         {OneName{"FileAndFolderOfOneName", {"c", "file c"}, {"c/inside.txt", "cannot be"}},
          OneName{"FolderAndFileOfOneName", {"d/inside.txt", "in d"}, {"d", "cannot be"}}}) {
        WritersCase c{row.Name, Interleaved(10), {}, {}, 0, {}, {}, {}};
        c.Entries.insert(c.Entries.begin() + 4, row.Early);
        c.Entries.push_back(row.Late);
        c.Entries.push_back({"b/more.txt", "after"});
        c.RowsShown = 22;
        cases.push_back(std::move(c));
    }
    {
        // "X/" fails; other writers make "x/..." ahead, which one writer never reaches.
        WritersCase c{
            "FoldersOfAnotherCaseAfterAFailureGo", Interleaved(20), {}, {}, 0, {}, {}, {}};
        c.Entries.insert(c.Entries.begin() + 30, {"X/1", "x", true});
        for (int i = 0; i < 8; ++i) {
            c.Entries.push_back({"x/s" + std::to_string(i) + "/f", "f"});
        }
        c.RowsShown = 31;
        cases.push_back(std::move(c));
    }
    // The one entry selected comes after one left out, and its place holds something else.
    struct HeldPlace {
        const char* Name;
        const char* LinkTo; // null for a folder
    };
    for (const HeldPlace& row : {
#ifndef _WIN32
             HeldPlace{"ASelectedEntryReplacesALinkToAFile", kOutsideFile.c_str()},
             HeldPlace{"ASelectedEntryReplacesALinkToAFifo", kFifo.c_str()},
             HeldPlace{"ASelectedEntryReplacesALinkToNothing", kNothing.c_str()},
             HeldPlace{"ASelectedEntryReplacesALinkToAFolder", kOutsideFolder.c_str()},
#endif
             HeldPlace{"ASelectedEntryMeetsAFolder", nullptr}}) {
        WritersCase c{
            row.Name, {{"d/0.bin", "left out"}, {"d/1.bin", "selected"}}, {}, {}, 1, {0}, {}, {}};
        if (row.LinkTo != nullptr) {
            c.LinksBefore = {{"d/1.bin", row.LinkTo}};
            c.Expected = {{"game/d/1.bin", "selected"}, {kOutsideFile, "outside"}};
        } else {
            c.FoldersBefore = {"d/1.bin"};
        }
        cases.push_back(std::move(c));
    }
    // Every third entry left out, links and folders in the places of some selected entries and
    // of some left out; the second time a folder in a selected entry's place ends the run.
    for (const bool failing : {false, true}) {
        WritersCase c{failing ? "ASelectionAmongFoldersFails" : "ASelectionAmongLinksAndFolders",
                      Interleaved(30),
                      {{"b/8.txt", "old 8"}, {"a/9.bin", "old 9"}},
                      {"b/1.txt/inside", "a/3.bin"},
                      0,
                      {},
                      {},
                      {}};
        for (std::size_t i = 0; i < c.Entries.size(); i += 3) {
            c.LeftOut.insert(i);
        }
        // Entry positions: a/N at 2N, b/N at 2N + 1; those at 0, 3, 6... are left out.
#ifndef _WIN32
        c.LinksBefore = {{"b/5.txt", kOutsideFile}, {"b/7.txt", kOutsideFile}, // left out
                         {"a/10.bin", kFifo},       {"b/13.txt", kNothing},    // left out
                         {"b/14.txt", kNothing},    {"a/20.bin", kOutsideFolder}};
        c.Expected = {{"game/b/5.txt", "b5"},
                      {"game/b/7.txt", "link to ../../" + kOutsideFile},
                      {"game/b/14.txt", "b14"},
                      {kOutsideFile, "outside"}};
#endif
        if (failing) {
            c.FoldersBefore.push_back("b/26.txt"); // position 53
            c.RowsShown = 54 - 18;
        } else {
            c.RowsShown = 60 - 20;
        }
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

// The case's archive, with the ranges it wants past the end made so.
std::string CaseArchive(const std::vector<CaseEntry>& entries) {
    std::vector<BuiltEntry> built;
    for (const CaseEntry& entry : entries) {
        built.push_back({PathHashOf(entry.Path), entry.Data, 0, 0});
    }
    std::string bytes = BuildArchive(built, false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].PastTheEnd) {
            auto* record = reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize +
                           i * kXpacEntrySize;
            XpacEntry entry = DecodeEntry(record, false);
            entry.DataSize = static_cast<std::uint32_t>(bytes.size() - entry.DataOffset + 1);
            EncodeEntry(entry, false, record);
        }
    }
    return bytes;
}

NameBase CaseNames(const std::vector<CaseEntry>& entries) {
    std::vector<std::string> names;
    for (const CaseEntry& entry : entries) {
        names.push_back(entry.Path);
    }
    return testing::NameBaseOf(names);
}

// Large contents by size and hash, so that a difference prints short.
void Snapshot(const fs::path& folder, const std::string& prefix, Files& tree) {
    for (const auto& [path, content] : testing::TreeSnapshot(folder)) {
        tree[prefix + path] = content.size() <= 64
                                  ? content
                                  : std::to_string(content.size()) + " bytes, " +
                                        std::to_string(std::hash<std::string>{}(content));
    }
}

#ifndef _WIN32
void MakeLinks(const TempFolder& folder, const Files& links) {
    if (links.empty()) {
        return;
    }
    fs::create_directories(folder / kOutsideFolder);
    WriteFile(folder / kOutsideFile, "outside");
    ASSERT_EQ(::mkfifo((folder / kFifo).c_str(), 0600), 0);
    for (const auto& [path, target] : links) {
        const fs::path link = fs::path("game") / path;
        fs::create_directories(folder.Path() / link.parent_path());
        fs::create_symlink(fs::path(target).lexically_relative(link.parent_path()),
                           folder.Path() / link);
    }
}
#endif

RunResult RunCaseOnThisThread(const WritersCase& c, unsigned jobs) {
    TempFolder folder;
    const std::string bytes = CaseArchive(c.Entries);
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, bytes);
    for (const auto& [path, data] : c.Before) {
        fs::create_directories(fs::path(folder / ("game/" + path)).parent_path());
        WriteFile(folder / ("game/" + path), data);
    }
    for (const std::string& path : c.FoldersBefore) {
        fs::create_directories(folder / ("game/" + path));
    }
#ifndef _WIN32
    MakeLinks(folder, c.LinksBefore);
#endif
    // The entries taken by their indices, as a changed set names them.
    EntrySelection selected;
    if (!c.LeftOut.empty()) {
        selected.Changed.emplace(c.Entries.size(), false);
        for (std::size_t i = 0; i < c.Entries.size(); ++i) {
            (*selected.Changed)[i] = !c.LeftOut.contains(i);
        }
    }
    RecordingSink sink;
    RunResult result;
    try {
        UnpackArchive(archive, CaseNames(c.Entries), sink,
                      UnpackOptions{.Jobs = jobs, .Selection = selected});
    } catch (const FileError& error) {
        result.Error = WithoutFolder(error.what(), folder.Path().string());
    }
    for (const testing::Row& row : sink.rows) {
        result.Rows.push_back(std::to_string(row.Index) + " " + row.Name);
    }
    result.Done = sink.entriesDone;
    result.Ended = sink.ended;
    Snapshot(folder.Path() / "game", "game/", result.Tree);
    if (fs::exists(folder / kOutside)) {
        Snapshot(folder / kOutside, kOutside, result.Tree);
    }
    return result;
}

// Longer than any case takes on a loaded machine under Wine or a sanitizer.
constexpr std::chrono::seconds kLongestRun{120};

// A run that never ends fails the program here, rather than holding up the whole suite.
RunResult RunCase(const WritersCase& c, unsigned jobs) {
    std::future<RunResult> run =
        std::async(std::launch::async, [&c, jobs] { return RunCaseOnThisThread(c, jobs); });
    if (run.wait_for(kLongestRun) == std::future_status::timeout) {
        std::fprintf(stderr, "%s with %u writers did not end within %lld s\n", c.Name.c_str(), jobs,
                     static_cast<long long>(kLongestRun.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    return run.get();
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
    for (const auto& [path, content] : c.Expected) {
        const auto found = one.Tree.find(path);
        EXPECT_EQ(found == one.Tree.end() ? "missing" : found->second, content) << path;
    }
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

// More entries than the writers may have out at once, so that the places of entries read ahead
// are used again: later duplicates of names from a window before, and a failure after that.
TEST(WritersWindow, MoreEntriesThanTheWindowLeaveWhatOneWriterLeaves) {
    WritersCase c{"MoreEntriesThanTheWindow", {}, {}, {}, 0, {}, {}, {}};
    constexpr std::size_t kEntries = 8600;
    for (std::size_t i = 0; i < kEntries; ++i) {
        const std::size_t name = i >= 8400 && i % 7 == 6  ? i - 8300
                                 : i >= 100 && i % 5 == 4 ? i - 100
                                                          : i;
        c.Entries.push_back(
            {"w" + std::to_string(name % 3) + "/" + std::to_string(name), std::to_string(i)});
    }
    c.Entries[8500].PastTheEnd = true;
    const RunResult one = RunCase(c, 1);
    ASSERT_EQ(one.Rows.size(), 8501u) << one.Error;
    const RunResult several = RunCase(c, 8);
    EXPECT_EQ(several.Error, one.Error);
    EXPECT_EQ(several.Rows, one.Rows);
    EXPECT_EQ(several.Done, one.Done);
    EXPECT_EQ(Differences(several.Tree, one.Tree), "");
}

// Entries handed to writers, or the oldest out confirmed, and then whether each of four
// writers would have to wait before it takes its next entry.
struct WindowStep {
    const char* What;
    int Writer; // the entry's writer; -1 confirms the oldest entry out
    std::vector<bool> Full;
};

TEST(WritersWindow, AWriterWithNothingOutTakesAnEntryHoweverManyBytesAreOut) {
    // Eight writers' worth of 16 KiB is 128 KiB: two entries of 64 KiB fill it.
    constexpr std::uint64_t kPerWriter = 16 * 1024;
    constexpr std::uint64_t kEntry = 64 * 1024;
    const std::vector<WindowStep> steps{
        {"one entry out", 0, {false, false, false, false}},
        {"the bytes out reach the bound", 1, {true, true, false, false}},
        {"a third writer goes beyond it", 2, {true, true, true, false}},
        {"every writer has one", 3, {true, true, true, true}},
        {"the first is confirmed", -1, {false, true, true, true}},
        {"so its writer takes another", 0, {true, true, true, true}},
        {"the second is confirmed", -1, {true, false, true, true}},
        {"the third is confirmed", -1, {true, false, false, true}},
        {"the fourth is confirmed: under the bound again", -1, {false, false, false, false}},
    };
    const TempFolder folder;
    const std::string source = folder / "source";
    WriteFile(source, std::string(steps.size() * kEntry, 's'));
    const InputFile archive(source);
    const std::string outRoot = (folder.Path() / "out").string() + "/";
    WriterPool pool(outRoot, archive, 4, kPerWriter);
    std::uint32_t added = 0;
    std::uint32_t confirmed = 0;
    // The jobs' texts stay until the pool has ended.
    const std::string root;
    std::deque<std::string> texts;
    for (const WindowStep& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.Writer < 0) {
            pool.Flush();
            EXPECT_TRUE(pool.Wait(++confirmed, {}));
            pool.Confirm(confirmed);
        } else {
            ++added;
            const std::string& name = texts.emplace_back(std::to_string(added));
            EXPECT_EQ(pool.Add({static_cast<unsigned>(step.Writer), root, name,
                                texts.emplace_back(outRoot + name), (added - 1) * kEntry, kEntry}),
                      added);
        }
        std::vector<bool> full;
        for (unsigned writer = 0; writer < 4; ++writer) {
            full.push_back(pool.Full(writer));
        }
        EXPECT_EQ(full, step.Full);
    }
    pool.Flush();
    while (confirmed < added) {
        EXPECT_TRUE(pool.Wait(++confirmed, {}));
        pool.Confirm(confirmed);
    }
    pool.Finish();
    EXPECT_EQ(testing::FilesBelow(folder.Path() / "out").size(), added);
}

// With no room, or room for one, to keep older files aside, the replacements beyond it wait for
// every entry before them, and the outcome is still one writer's.
TEST(WritersKeptAside, ReplacementsBeyondTheRoomLeaveWhatOneWriterLeaves) {
    for (const unsigned room : {0u, 1u}) {
        SCOPED_TRACE("room for " + std::to_string(room));
        // The rest of the room is taken, as other runs of the program would take it.
        const std::string takenName = ".xpac-taken.tmp";
        std::vector<RegisteredTemporaryName> taken(kMostKeptAsideFiles - room);
        for (RegisteredTemporaryName& name : taken) {
            ASSERT_TRUE(name.Register(-1, takenName, NameUse::KeptAside));
        }
        for (const WritersCase& c : AllCases()) {
            if (c.Before.empty()) {
                continue;
            }
            SCOPED_TRACE(c.Name);
            const RunResult one = RunCase(c, 1);
            for (const unsigned jobs : {2u, 8u}) {
                const RunResult several = RunCase(c, jobs);
                EXPECT_EQ(several.Error, one.Error) << jobs << " writers";
                EXPECT_EQ(several.Rows, one.Rows) << jobs << " writers";
                EXPECT_EQ(Differences(several.Tree, one.Tree), "") << jobs << " writers";
            }
        }
    }
}

// The ways a new file may start; each must give the same outcome.
const NewFileWay kWays[] = {NewFileWay::Unnamed, NewFileWay::UnderTemporaryName};

std::string WayName(NewFileWay way) {
    return way == NewFileWay::Unnamed ? "unnamed files" : "named temporary files";
}

// A folder the run holds open vanishes, as when another run into the same output takes back
// an empty folder it made: the run makes it again and goes on.
class VanishingFolderSink : public RecordingSink {
public:
    explicit VanishingFolderSink(fs::path folder) : folder_(std::move(folder)) {}
    void EntryDone(const EntryReport& report) override {
        RecordingSink::EntryDone(report);
        if (report.Index == 1) {
            fs::remove_all(folder_);
        }
    }

private:
    fs::path folder_;
};

TEST(WritersFolders, AFolderThatVanishesUnderTheRunIsMadeAgain) {
    const std::vector<CaseEntry> entries{{"x/y/1", "one"}, {"x/y/2", "two"}, {"x/3", "three"}};
    for (const NewFileWay way : kWays) {
        SCOPED_TRACE(WayName(way));
        ChooseNewFileWay(way);
        const TempFolder folder;
        const std::string archive = folder / "game.xpac";
        WriteFile(archive, CaseArchive(entries));
        VanishingFolderSink sink(folder.Path() / "game" / "x");
        EXPECT_EQ(testing::UnpackError(archive, CaseNames(entries), sink), "none");
        EXPECT_EQ(sink.entriesDone, (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(testing::FilesBelow(folder.Path() / "game"),
                  (Files{{"x/y/2", "two"}, {"x/3", "three"}}));
    }
    ChooseDefaultNewFileWay();
}

#ifndef _WIN32
// What a run told and left, as text a child can report: its error, rows, and files by size.
std::string RunSummary(const std::string& archive, const NameBase& base, const fs::path& outRoot,
                       unsigned jobs) {
    RecordingSink sink;
    std::string text =
        "error: " + testing::UnpackError(archive, base, sink, UnpackOptions{.Jobs = jobs});
    text += "; rows " + std::to_string(sink.rows.size()) + ", done " +
            std::to_string(sink.entriesDone.size()) + "; files:";
    for (const auto& [path, content] : testing::TreeSnapshot(outRoot)) {
        text += " " + path + "=" + std::to_string(content.size());
    }
    return text;
}

struct FullDiskLimit {
    const char* Label;
    std::size_t Bytes;
    std::size_t Inodes;
    const char* Error; // what the plain run ends with
};

class WritersOnAFullDisk : public ::testing::TestWithParam<FullDiskLimit> {};

TEST_P(WritersOnAFullDisk, SeveralWritersFailWhereOneFailsAndKeepWhatOneKeeps) {
    if (!testing::ChildCanMount()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and the right to take a mount "
                        "namespace; this run has neither";
    }
    const FullDiskLimit& limit = GetParam();
    std::vector<CaseEntry> entries;
    for (int i = 0; i < 48; ++i) {
        entries.push_back(
            {"f" + std::to_string(i % 6) + "/" + std::to_string(i), std::string(6000, 'd')});
    }
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, CaseArchive(entries));
    const NameBase base = CaseNames(entries);
    const fs::path outRoot = folder.Path() / "game";
    fs::create_directory(outRoot);
    const auto run = [&](unsigned jobs, NewFileWay way) {
        const testing::ChildReport report = testing::RunInChild([&] {
            testing::EnterPrivateMountNamespace();
            testing::MountSmallFileSystem(outRoot.string(), limit.Bytes, limit.Inodes);
            ChooseNewFileWay(way);
            return RunSummary(archive, base, outRoot, jobs);
        });
        EXPECT_TRUE(report.Returned) << report.Text;
        return report.Text;
    };
    for (const NewFileWay way : kWays) {
        const std::string one = run(1, way);
        EXPECT_NE(one.find(limit.Error), std::string::npos) << one;
        for (const unsigned jobs : {2u, 4u, 8u}) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                EXPECT_EQ(run(jobs, way), one) << jobs << " writers, " << WayName(way);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WritersOnAFullDisk,
    ::testing::Values(FullDiskLimit{"Bytes", 96 * 1024, 0, "error: Stream write error"},
                      FullDiskLimit{"Inodes", 1 << 20, 20, "No space left on device"}),
    [](const auto& test) { return std::string(test.param.Label); });

struct DeepCase {
    const char* Label;
    int Names;
    int Levels;
    std::uint64_t OpenFiles; // the limit of the run's process
};

class WritersDeepDown : public ::testing::TestWithParam<DeepCase> {};

TEST_P(WritersDeepDown, OpenFoldersStayBoundedWhateverTheDepth) {
    const DeepCase& c = GetParam();
    std::vector<CaseEntry> entries;
    for (int name = 0; name < c.Names; ++name) {
        std::string path = "n" + std::to_string(name) + "/";
        for (int level = 1; level < c.Levels; ++level) {
            path += "d/";
        }
        entries.push_back({path + "f", "deep " + std::to_string(name)});
    }
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, CaseArchive(entries));
    const NameBase base = CaseNames(entries);
    const fs::path outRoot = folder.Path() / "game";
    // Folders are opened alike whichever way files start.
    for (const NewFileWay way : {NewFileWay::Unnamed}) {
        for (const unsigned jobs : {1u, 8u}) {
            const testing::ChildReport report = testing::RunInChild([&] {
                testing::LimitOpenFiles(c.OpenFiles);
                ChooseNewFileWay(way);
                RecordingSink sink;
                const std::string error =
                    testing::UnpackError(archive, base, sink, UnpackOptions{.Jobs = jobs});
                // By path, not by walking: a walk would hold a descriptor per level.
                int missing = 0;
                for (const CaseEntry& entry : entries) {
                    struct stat status {};
                    if (::stat((outRoot / entry.Path).c_str(), &status) != 0) {
                        ++missing;
                    }
                }
                return "error: " + error + "; rows " + std::to_string(sink.entriesDone.size()) +
                       ", missing " + std::to_string(missing);
            });
            fs::remove_all(outRoot);
            EXPECT_EQ(report.Text, "error: none; rows " + std::to_string(c.Names) + ", missing 0")
                << jobs << " writers, " << WayName(way);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WritersDeepDown,
                         // Eight writers would each hold a path's every level at once; one
                         // path alone would hold more than the limit.
                         ::testing::Values(DeepCase{"ManyNamesOnEightWriters", 16, 48, 256},
                                           DeepCase{"OneNameDeeperThanTheLimit", 1, 300, 256}),
                         [](const auto& test) { return std::string(test.param.Label); });

// The bytes the process has read, by any call.
std::uint64_t BytesRead() {
    const std::string io = testing::ReadFile(std::string("/proc/self/io"));
    return std::stoull(io.substr(io.find("rchar:") + 6));
}

TEST(WritersStop, AFailureStopsTheCopiesOfLaterEntriesAtOnce) {
    constexpr std::uint32_t kFirst = 16u << 20;
    constexpr std::uint32_t kLarge = 256u << 20;
    // Page-aligned, the copy may go through the kernel; otherwise through the window.
    for (const std::uint32_t offset : {4096u, 4097u}) {
        for (const NewFileWay way : kWays) {
            SCOPED_TRACE(WayName(way) + ", offset " + std::to_string(offset));
            const TempFolder folder;
            const std::string archive = folder / "game.xpac";
            const std::uint64_t archiveSize = std::uint64_t{offset} + kLarge;
            // The second entry, after the first's copy, runs past the end; the third, on
            // another writer, is large. Their bytes are a hole.
            WriteFile(archive,
                      testing::RawArchive(3, {{PathHashOf("a/1"), offset, kFirst, 0, 0},
                                              {PathHashOf("a/2"), kLarge + offset + 1, 1, 0, 0},
                                              {PathHashOf("b/3"), offset, kLarge, 0, 0}}));
            fs::resize_file(archive, archiveSize);
            const NameBase base = testing::NameBaseOf({"a/1", "a/2", "b/3"});
            const testing::ChildReport report = testing::RunInChild([&] {
                ChooseNewFileWay(way);
                const std::uint64_t before = BytesRead();
                const std::string summary = RunSummary(archive, base, folder.Path() / "game", 2);
                // Stopped at once, the large copy has read about what the first one read.
                const std::uint64_t read = BytesRead() - before;
                return summary + (read < kFirst + kLarge / 2 ? "; stopped early"
                                                             : "; read " + std::to_string(read));
            });
            EXPECT_EQ(report.Text, "error: Stream read error; rows 2, done 1; files: a/=0 a/1=" +
                                       std::to_string(kFirst) + "; stopped early");
        }
    }
}

// Tells when its run is under way: copying its first entry, or past it.
class StartSink : public RecordingSink {
public:
    void BytesDone(std::uint64_t done, std::uint64_t total) override {
        RecordingSink::BytesDone(done, total);
        started = true;
    }
    void EntryDone(const EntryReport& report) override {
        RecordingSink::EntryDone(report);
        started = true;
    }
    std::atomic<bool> started{false};
};

// Once its first entry is written, and its other writers have made folders ahead, starts the
// other run and lets its own run go on, to fail and take back, once that one is under way.
class SecondRunSink : public RecordingSink {
public:
    explicit SecondRunSink(std::function<void(StartSink&)> second) : second_(std::move(second)) {}
    ~SecondRunSink() override {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    void EntryDone(const EntryReport& report) override {
        RecordingSink::EntryDone(report);
        if (report.Index == 1) {
            thread_ = std::thread([this] {
                second_(sink);
                sink.started = true;
            });
            while (!sink.started) {
                std::this_thread::yield();
            }
        }
    }
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    StartSink sink;

private:
    std::function<void(StartSink&)> second_;
    std::thread thread_;
};

// Two runs into one output at once: the one that fails takes back only what is its own and
// still empty, and the other, whatever it meets, completes as it would alone.
TEST(WritersTwoRuns, AFailingRunLeavesTheOtherRunsFoldersAlone) {
    // The failing run's other writers make folders ahead while its first copies a while.
    std::vector<CaseEntry> failing{{"a/1", std::string(16 << 20, 'a')}, {"a/2", "x", true}};
    std::vector<CaseEntry> completing;
    for (int i = 0; i < 64; ++i) {
        failing.push_back({"f" + std::to_string(i) + "/a", "from the failing run"});
        completing.push_back({"f" + std::to_string(i) + "/b", std::string(64 * 1024, 'b')});
    }
    // Large, so that it is under way in its folder while the other run takes that folder back.
    completing.front().Data = std::string(16 << 20, 'b');
    const TempFolder folder;
    // Archives of one name, so that both runs go to one output root.
    fs::create_directory(folder.Path() / "failing");
    fs::create_directory(folder.Path() / "completing");
    const std::string failingArchive = folder / "failing/game.xpac";
    const std::string completingArchive = folder / "completing/game.xpac";
    WriteFile(failingArchive, CaseArchive(failing));
    WriteFile(completingArchive, CaseArchive(completing));
    const NameBase failingBase = CaseNames(failing);
    const NameBase completingBase = CaseNames(completing);
    const fs::path output = folder.Path() / "out";
    const auto run = [&](const std::string& archive, const NameBase& base, unsigned jobs,
                         RecordingSink& sink) {
        try {
            UnpackArchiveInto(archive, output.string(), base, sink, UnpackOptions{.Jobs = jobs});
        } catch (const FileError& error) {
            return std::string(error.what());
        }
        return std::string("completed");
    };
    // One after the other, each with one writer: what the two at once must leave too.
    fs::create_directory(output);
    RecordingSink first;
    RecordingSink second;
    EXPECT_EQ(run(failingArchive, failingBase, 1, first), "Stream read error");
    EXPECT_EQ(run(completingArchive, completingBase, 1, second), "completed");
    const Files alone = testing::TreeSnapshot(output);
    for (const NewFileWay way : kWays) {
        ChooseNewFileWay(way);
        for (const unsigned secondJobs : {1u, 8u}) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                SCOPED_TRACE(WayName(way) + ", the other run on " + std::to_string(secondJobs) +
                             " writers, attempt " + std::to_string(attempt));
                fs::remove_all(output);
                fs::create_directory(output);
                std::string completed;
                SecondRunSink sink([&](StartSink& secondSink) {
                    completed = run(completingArchive, completingBase, secondJobs, secondSink);
                });
                EXPECT_EQ(run(failingArchive, failingBase, 8, sink), "Stream read error");
                sink.Join();
                EXPECT_EQ(completed, "completed");
                // The failing run's files and folders made ahead are gone, the other's all there.
                EXPECT_EQ(Differences(testing::TreeSnapshot(output), alone), "");
            }
        }
    }
    ChooseDefaultNewFileWay();
}
#endif

} // namespace
} // namespace gritwheel
