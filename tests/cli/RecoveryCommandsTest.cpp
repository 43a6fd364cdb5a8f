// xpac unknown, xpac discover and unpack --typed-unknowns run as real processes.
#include "CompanionFolder.h"
#include "namebase/HexText.h"
#include "support/ChildProcess.h"
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "tools/ArchiveBuilder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using gritwheel::BuildArchive;
using gritwheel::HexText8;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::ReadFile;
using gritwheel::testing::WriteFile;
namespace fs = std::filesystem;

class RecoveryCommands : public gritwheel::testing::CompanionFolder {
protected:
    // Commands get bare file names because they run in folder_; the test process works elsewhere
    // and needs the full path.
    std::string At(const std::string& name) const { return folder_ / name; }

    // One named entry and three unknown ones: a DDS, a PNG and an empty one.
    void WriteTypedArchive() {
        WriteFile(At("names.list"), "data/menu.xml\n");
        // The data sizes 7, 9, 8 and 0 add up to 24 bytes, from which the percentages and offsets
        // expected below follow. The empty entry has no bytes to tell a type from.
        WriteFile(At("a.xpac"), BuildArchive({{PathHashOf("data/menu.xml"), "<menu/>", 7, 0},
                                              {0x0000ABCD, "DDS |xxxx", 9, 0},
                                              {0x0000BEEF, "\x89PNG\r\n\x1A\n", 8, 0},
                                              {0x00000001, "", 0, 0}},
                                             false));
    }

    // A list with CR LF breaks and none after its last line; an archive whose menu names one
    // unknown entry with a backslash, and one more that only the extension rule finds.
    void WriteDiscoveryArchive() {
        WriteFile(At("names.list"), kOldList);
        // The text of data/menu.xml holds the second unknown name as it is, while data/menu.dds is
        // written nowhere. It can only be made from data/menu.xml in the list and the extension
        // .dds that another listed name has.
        WriteFile(At("g.xpac"),
                  BuildArchive({{PathHashOf("data/menu.xml"), "open \"data\\Secret.TXT\"\n", 0, 0},
                                {PathHashOf("data/cars/car.dds"), "DDS ", 0, 0},
                                {PathHashOf("data\\Secret.TXT"), "secret", 0, 0},
                                {PathHashOf("data/menu.dds"), "DDS ", 0, 0}},
                               false));
    }

    // Its names use "\\", capitals and ".txt", so that a found name with them is no guess.
    static constexpr const char* kOldList = "data/menu.xml\r\ndocs\\Read.txt\r\ndata/cars/car.dds";
};

struct FormatCase {
    const char* Format;
    std::string Expected;
};

TEST_F(RecoveryCommands, UnknownShowsCoverageAndEachUnknownEntrysTypeInEveryFormat) {
    WriteTypedArchive();
    const std::string coverage = "a.xpac: 4 entries, 1 named (25.0 %, 7 bytes, 29.2 %), 3 unknown "
                                 "(75.0 %, 17 bytes, 70.8 %)";
    const FormatCase cases[] = {
        {"table", coverage + "\nHash      Offset    Size       Type\n"
                             "0000ABCD  0000006F  9          DDS\n"
                             "0000BEEF  00000078  8          PNG\n"
                             "00000001  00000080  0          ?\n"},
        {"tsv", "archive\thash\toffset\tsize\ttype\n# " + coverage +
                    "\na.xpac\t0000ABCD\t0000006F\t9\tDDS\n"
                    "a.xpac\t0000BEEF\t00000078\t8\tPNG\n"
                    "a.xpac\t00000001\t00000080\t0\t?\n"},
        {"json", "[\n  {\"archive\": \"a.xpac\", \"entries\": 4, \"named\": 1, \"named_bytes\": 7, "
                 "\"unknown\": 3, \"unknown_bytes\": 17, \"unknown_entries\": [\n"
                 "    {\"hash\": \"0000ABCD\", \"offset\": 111, \"size\": 9, \"type\": "
                 "\"DDS\"},\n"
                 "    {\"hash\": \"0000BEEF\", \"offset\": 120, \"size\": 8, \"type\": "
                 "\"PNG\"},\n"
                 "    {\"hash\": \"00000001\", \"offset\": 128, \"size\": 0, \"type\": "
                 "null}\n  ]}\n]\n"},
    };
    for (const FormatCase& format : cases) {
        const ProcessResult result =
            Run({"unknown", "--names", "names.list", "--format", format.Format, "a.xpac"});
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, format.Expected) << format.Format;
    }
    EXPECT_EQ(gritwheel::testing::NamesIn(folder_),
              (std::vector<std::string>{"a.xpac", "names.list"}))
        << "unknown wrote something";
}

TEST_F(RecoveryCommands, UnknownGoesOnAfterARejectedArchive) {
    WriteTypedArchive();
    WriteFile(At("bad.xpac"), std::string(8, '\x01') + std::string(16, '\0'));
    const ProcessResult result = Run({"unknown", "--names", "names.list", "bad.xpac", "a.xpac"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, "xpac: bad.xpac: Invalid XPAC archive!\n");
    EXPECT_NE(result.Out.find("a.xpac: 4 entries"), std::string::npos) << result.Out;
}

TEST_F(RecoveryCommands, TypedUnknownsGetTheirTypesExtensionOnlyWhenAsked) {
    WriteTypedArchive();
    ASSERT_EQ(Run({"unpack", "--names", "names.list", "a.xpac"}).Status, 0);
    EXPECT_EQ(gritwheel::testing::NamesIn(folder_ / "a" / "__Unknown"),
              (std::vector<std::string>{"00000001", "0000ABCD", "0000BEEF"}));
    // Without this the files of the first run, such as 0000ABCD, could still stand beside
    // 0000ABCD.dds and spoil the second listing.
    fs::remove_all(folder_ / "a");
    const ProcessResult typed =
        Run({"unpack", "--names", "names.list", "--typed-unknowns", "a.xpac"});
    ASSERT_EQ(typed.Status, 0) << typed.Err;
    // The empty entry has no recognized type and keeps its bare hash as its name even with the
    // option.
    EXPECT_EQ(gritwheel::testing::NamesIn(folder_ / "a" / "__Unknown"),
              (std::vector<std::string>{"00000001", "0000ABCD.dds", "0000BEEF.png"}));
    EXPECT_EQ(ReadFile(At("a/__Unknown/0000ABCD.dds")), "DDS |xxxx");
    EXPECT_EQ(ReadFile(At("a/data/menu.xml")), "<menu/>");
}

TEST_F(RecoveryCommands, DiscoverTsvHasItsFourColumnsEscapedAndWritesNothing) {
    WriteDiscoveryArchive();
    const ProcessResult result =
        Run({"discover", "--names", "names.list", "--format", "tsv", "g.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The backslash is doubled in the tsv output, as in every escaped name. The source column
    // gives the archive and the entry whose text held the name.
    const std::string seen = HexText8(PathHashOf("data\\Secret.TXT")) +
                             "\tdata\\\\Secret.TXT\tseen\tg.xpac:data/menu.xml\t1\n";
    // A made name has the listed name it was built from as its source, marked "list:" instead of
    // an archive.
    const std::string made = HexText8(PathHashOf("data/menu.dds")) +
                             "\tdata/menu.dds\tmade/extension\tlist:data/menu.xml\t1\n";
    // Rows come in the order of their hashes. Which of the two is smaller depends on the hash
    // routine, so the test works it out instead of fixing an order.
    const bool seenFirst = PathHashOf("data\\Secret.TXT") < PathHashOf("data/menu.dds");
    EXPECT_EQ(result.Out,
              "hash\tname\thow\tsource\tsupport\n" + (seenFirst ? seen + made : made + seen));
    EXPECT_NE(result.Err.find("against 2 unknown hashes in 1 round; chance alone would give "),
              std::string::npos)
        << result.Err;
    EXPECT_NE(
        result.Err.find("Found 2 names (1 seen, 1 made, 0 guesses) for 2 of 2 unknown hashes."),
        std::string::npos)
        << result.Err;
    // Without --append the name list is only read.
    EXPECT_EQ(ReadFile(At("names.list")), kOldList);
}

TEST_F(RecoveryCommands, AppendAddsSeenNamesKeepingTheOldBytesAndMadeOnesWhenAccepted) {
    WriteDiscoveryArchive();
    const ProcessResult first = Run({"discover", "--names", "names.list", "--append", "g.xpac"});
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_NE(first.Out.find("Name list \"" + At("names.list") +
                             "\": 1 added, 0 already there, 0 conflicts, 1 made name left out "
                             "(--accept made adds them).\n"),
              std::string::npos)
        << first.Out;
    EXPECT_EQ(ReadFile(At("names.list")), std::string(kOldList) + "\r\ndata\\Secret.TXT\r\n");

    const ProcessResult second =
        Run({"discover", "--names", "names.list", "--append", "--accept", "made", "g.xpac"});
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_NE(second.Out.find("1 added, 0 already there, 0 conflicts.\n"), std::string::npos)
        << second.Out;
    EXPECT_EQ(ReadFile(At("names.list")),
              std::string(kOldList) + "\r\ndata\\Secret.TXT\r\ndata/menu.dds\r\n");

    const ProcessResult third = Run({"discover", "--names", "names.list", "--append", "g.xpac"});
    ASSERT_EQ(third.Status, 0) << third.Err;
    EXPECT_EQ(third.Out, "No unknown hashes in the archives: nothing to find.\n"
                         "Name list \"" +
                             At("names.list") + "\": 0 added, 0 already there, 0 conflicts.\n");
}

// The results are written before the list is touched: when they cannot be, the list stays.
TEST_F(RecoveryCommands, AppendLeavesTheListAsItWasWhenTheResultsCannotBeWritten) {
    WriteDiscoveryArchive();
    // Calls RunProcess directly because the child needs a setup of its own.
    const ProcessResult result = gritwheel::testing::RunProcess(
        XPAC_PROGRAM, {"discover", "--names", "names.list", "--append", "g.xpac"}, folder_.string(),
        [] {
            // Each write to /dev/full fails as if the disk were full. The setup runs after
            // standard output was redirected, so this dup2 takes the place of the pipe.
            const int full = ::open("/dev/full", O_WRONLY);
            return full >= 0 && ::dup2(full, STDOUT_FILENO) == STDOUT_FILENO && ::close(full) == 0;
        });
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("standard output"), std::string::npos) << result.Err;
    // Had the list been extended first, it would hold data\Secret.TXT here although the user never
    // got to see the results.
    EXPECT_EQ(ReadFile(At("names.list")), kOldList);
}

// A list that cannot be written in full is named in the error, with the system's reason.
TEST_F(RecoveryCommands, AListThatCannotBeWrittenIsNamedWithTheReason) {
    std::string old;
    // Gives a list of 4090 bytes. Its size becomes the file size limit below, which also covers
    // the file that takes the child's standard error, so the list must be long enough to leave
    // room for the message.
    for (int i = 0; i < 300; ++i) {
        old += "data/n" + std::to_string(i) + ".dds\n";
    }
    WriteFile(At("names.list"), old);
    WriteFile(At("other.list"), "new/one.dds\n");
    const ProcessResult result = gritwheel::testing::RunProcess(
        XPAC_PROGRAM, {"names", "--names", "names.list", "--merge", "other.list"}, folder_.string(),
        [size = old.size()] {
            // Exactly the old size: the list as it was would still fit, but not with the 12 bytes
            // of "new/one.dds" and its line break.
            gritwheel::testing::LimitFileSize(size);
            return true;
        });
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find("names.list"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("Stream write error (File too large)"), std::string::npos)
        << result.Err;
    // The failed write must leave the old list whole, neither cut short nor partly extended.
    EXPECT_EQ(ReadFile(At("names.list")), old);
}

// A folder given with --from whose subfolder cannot be read: the error names the subfolder.
TEST_F(RecoveryCommands, FromNamesTheSubfolderThatCannotBeRead) {
    WriteFile(At("names.list"), "data/menu.xml\n");
    WriteFile(At("f.xpac"), BuildArchive({{PathHashOf("tools/cfg/game.ini"), "x", 0, 0}}, false));
    fs::create_directories(folder_ / "scripts" / "locked");
    WriteFile(At("scripts/a.lua"), "x");
    // The program may run under another user, so that user needs to read and enter the folders on
    // the way to "locked". Otherwise the run would fail earlier and name the wrong folder.
    fs::permissions(folder_,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_ / "scripts",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_ / "scripts" / "locked", fs::perms::none);
    // The same goes for the files: they must be readable to others, whatever the umask was when
    // they were written.
    for (const char* file : {"names.list", "f.xpac", "scripts/a.lua"}) {
        fs::permissions(At(file),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }
    // Root reads any folder: the program runs as nobody then.
    const ProcessResult result = gritwheel::testing::RunProcess(
        XPAC_PROGRAM, {"discover", "--names", "names.list", "--from", "scripts", "f.xpac"},
        folder_.string(), [] {
            // Without root there is nothing to drop. With root, the groups and the group id have
            // to go before the user id, because after setuid the process no longer has the right
            // to change them. A failed step returns false, and the child ends with 126 instead of
            // running as root.
            return ::geteuid() != 0 ||
                   (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        });
    // Opened again before the checks, so that the temporary folder can be cleared away whatever
    // their outcome.
    fs::permissions(folder_ / "scripts" / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("scripts/locked"), std::string::npos) << result.Err;
}

TEST_F(RecoveryCommands, TwoNamesForOneHashAreListedAndNeitherIsAppended) {
    // These two paths share a hash under the stand-in routine.
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    WriteFile(At("names.list"), "data/menu.xml\ndata/base1.bin\n");
    WriteFile(At("t.xpac"), BuildArchive({{PathHashOf("data/menu.xml"),
                                           "data/c529192.bin data/c332789.bin", 0, 0},
                                          {PathHashOf("data/c332789.bin"), "x", 0, 0}},
                                         false));
    const ProcessResult result = Run({"discover", "--names", "names.list", "--append", "t.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string hash = HexText8(PathHashOf("data/c332789.bin"));
    const std::size_t first = result.Out.find(
        "\n" + hash + "  seen                 data/c332789.bin  (t.xpac:data/menu.xml");
    const std::size_t second = result.Out.find(
        "\n" + hash + "  seen                 data/c529192.bin  (t.xpac:data/menu.xml");
    ASSERT_NE(first, std::string::npos) << result.Out;
    ASSERT_NE(second, std::string::npos) << result.Out;
    // One after the other, the second on the line after the first.
    EXPECT_EQ(result.Out.find('\n', first + 1), second) << result.Out;
    EXPECT_NE(result.Out.find("Not decided, more than one name: " + hash + "\n"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("0 added, 0 already there, 1 conflict."), std::string::npos)
        << result.Out;
    EXPECT_EQ(ReadFile(At("names.list")), "data/menu.xml\ndata/base1.bin\n");
}

TEST_F(RecoveryCommands, DiscoverReadsFromFilesAndReportsOneThatIsMissing) {
    WriteFile(At("names.list"), "data/menu.xml\ncfg/other.ini\n");
    WriteFile(At("f.xpac"), BuildArchive({{PathHashOf("tools/cfg/game.ini"), "x", 0, 0}}, false));
    // The length is given because the text has zero bytes inside: 2 for MZ, 2 zeros, 18 for the
    // path, 1 zero and the literal's own ending zero make 24.
    WriteFile(At("game.exe"), std::string("MZ\0\0tools/cfg/game.ini\0", 24));
    const ProcessResult found = Run({"discover", "--names", "names.list", "--from", "game.exe",
                                     "--threads", "2", "--quiet", "f.xpac"});
    ASSERT_EQ(found.Status, 0) << found.Err;
    // Seen whole, and its file name under its own folder: two ways, from one source.
    EXPECT_NE(found.Out.find("  seen                 tools/cfg/game.ini  (game.exe, 2 ways)\n"),
              std::string::npos)
        << found.Out;
    const ProcessResult missing =
        Run({"discover", "--names", "names.list", "--from", "none.exe", "f.xpac"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("none.exe"), std::string::npos) << missing.Err;
    // A missing source ends the command before any result is printed, so nobody takes a partial
    // search for a full one.
    EXPECT_EQ(missing.Out, "");
}

// Trusted and guessed names stay apart: what --append leaves out goes to a list of its own.
TEST_F(RecoveryCommands, AppendToTakesWhatAppendLeavesOutIntoAListOfItsOwn) {
    WriteDiscoveryArchive();
    const ProcessResult result = Run(
        {"discover", "--names", "names.list", "--append", "--append-to", "guesses.list", "g.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(At("names.list")), std::string(kOldList) + "\r\ndata\\Secret.TXT\r\n");
    EXPECT_EQ(ReadFile(At("guesses.list")), "data/menu.dds\n");
    EXPECT_NE(result.Out.find("Name list \"guesses.list\": 1 made or guessed name added.\n"),
              std::string::npos)
        << result.Out;
}

TEST_F(RecoveryCommands, MergeAddsWhatOtherListsHaveAndShowsEachConflict) {
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    const std::string old = "data/menu.xml\r\ndata/c332789.bin\r\nzz.txt\r\n";
    WriteFile(At("names.list"), old);
    WriteFile(At("other.list"),
              "data/menu.xml\nnew/one.dds\ndata/c529192.bin\nnew/one.dds\nnew/two.dds\n");
    WriteFile(At("second.list"), "new/two.dds\n\nnew/three.dds");
    const ProcessResult merged =
        Run({"names", "--names", "names.list", "--merge", "other.list", "--merge", "second.list"});
    ASSERT_EQ(merged.Status, 0) << merged.Err;
    EXPECT_EQ(merged.Out, "Merging \"other.list\": 2 new, 2 already there, 1 conflict\n" +
                              HexText8(PathHashOf("data/c332789.bin")) +
                              "  data/c529192.bin  (the hash of data/c332789.bin)\n"
                              "Merging \"second.list\": 1 new, 1 already there, 0 conflicts\n"
                              "Name list \"" +
                              At("names.list") + "\": 3 added, 1 conflict left out.\n");
    EXPECT_EQ(ReadFile(At("names.list")), old + "new/one.dds\r\nnew/two.dds\r\nnew/three.dds\r\n");

    const ProcessResult missing =
        Run({"names", "--names", "names.list", "--merge", "other.list", "--merge", "none.list"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("none.list"), std::string::npos) << missing.Err;
    EXPECT_EQ(ReadFile(At("names.list")), old + "new/one.dds\r\nnew/two.dds\r\nnew/three.dds\r\n");
}

// The workflow of checked guesses: the main list first, the guesses after it; what the merge
// takes from the checked list goes into the main list, even though the guesses hold it.
TEST_F(RecoveryCommands, MergeComparesWithTheFirstListAndSaysWhichLaterListHoldsALine) {
    WriteFile(At("names.list"), "data/menu.xml\n");
    WriteFile(At("guesses.list"), "guess/a.dds\nguess/b.dds\n");
    WriteFile(At("more.list"), "guess/b.dds\n");
    WriteFile(At("checked.list"), "guess/a.dds\ndata/menu.xml\nguess/b.dds\nchecked/c.dds\n");
    const ProcessResult merged = Run({"names", "--names", "names.list", "--names", "guesses.list",
                                      "--names", "more.list", "--merge", "checked.list"});
    ASSERT_EQ(merged.Status, 0) << merged.Err;
    EXPECT_EQ(merged.Out, "Merging \"checked.list\": 3 new (2 of them in \"" + At("guesses.list") +
                              "\", 1 in \"" + At("more.list") +
                              "\"), 1 already there, 0 conflicts\nName list \"" + At("names.list") +
                              "\": 3 added, 0 conflicts left out.\n");
    EXPECT_EQ(ReadFile(At("names.list")),
              "data/menu.xml\nguess/a.dds\nguess/b.dds\nchecked/c.dds\n");
    EXPECT_EQ(ReadFile(At("guesses.list")), "guess/a.dds\nguess/b.dds\n");
}

// Reads the program's standard output from `pipe` until it holds a whole line.
std::string FirstLineFrom(int pipe) {
    std::string text;
    char buffer[256];
    while (text.find('\n') == std::string::npos) {
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string RestFrom(int pipe) {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(pipe, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Two merges at once, each taking a line of one hash from the list as it was: both have read
// the list and told what they take before either may write, so the second to get the lock must
// find the first one's line under it and leave its own out.
TEST_F(RecoveryCommands, TwoMergesAtOnceNeverAddTwoLinesOfOneHash) {
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    WriteFile(At("names.list"), "data/menu.xml\n");
    WriteFile(At("a.list"), "data/c332789.bin\n");
    WriteFile(At("b.list"), "data/c529192.bin\n");
    const int held = ::open(At("names.list").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    struct Merge {
        int Pipe[2] = {-1, -1};
        std::unique_ptr<gritwheel::testing::StartedProcess> Process;
        std::string Out;
    } merges[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(::pipe2(merges[i].Pipe, O_CLOEXEC), 0);
        merges[i].Process = std::make_unique<gritwheel::testing::StartedProcess>(
            XPAC_PROGRAM,
            std::vector<std::string>{"names", "--names", "names.list", "--merge",
                                     i == 0 ? "a.list" : "b.list"},
            folder_.string(), [] { return true; }, merges[i].Pipe[1]);
        ::close(merges[i].Pipe[1]);
    }
    for (Merge& merge : merges) {
        merge.Out = FirstLineFrom(merge.Pipe[0]);
        EXPECT_NE(merge.Out.find(": 1 new, 0 already there, 0 conflicts\n"), std::string::npos)
            << merge.Out;
    }
    ::close(held);
    int added = 0;
    for (Merge& merge : merges) {
        const ProcessResult result = merge.Process->Wait();
        merge.Out += RestFrom(merge.Pipe[0]);
        ::close(merge.Pipe[0]);
        EXPECT_EQ(result.Status, 0) << result.Err;
        added += merge.Out.find(": 1 added, 0 conflicts left out.\n") != std::string::npos;
        if (merge.Out.find(": 0 added, 1 conflict left out.\n") != std::string::npos) {
            EXPECT_NE(merge.Out.find(", added to the list meanwhile)\n"), std::string::npos)
                << merge.Out;
        }
    }
    EXPECT_EQ(added, 1) << merges[0].Out << merges[1].Out;
    const std::string list = ReadFile(At("names.list"));
    EXPECT_TRUE(list == "data/menu.xml\ndata/c332789.bin\n" ||
                list == "data/menu.xml\ndata/c529192.bin\n")
        << list;
}

// A list that is to be written and is a FIFO ends the command at once, before anything reads
// or waits on it: nothing writes into these FIFOs.
TEST_F(RecoveryCommands, AFifoAsAListToWriteIsRefusedWithoutWaiting) {
    WriteDiscoveryArchive();
    WriteFile(At("other.list"), "new/one.dds\n");
    ASSERT_EQ(::mkfifo(At("names.fifo").c_str(), 0600), 0);
    const std::vector<std::string> commands[] = {
        {"discover", "--names", "names.list", "--append-to", "names.fifo", "g.xpac"},
        {"discover", "--names", "names.fifo", "--append", "g.xpac"},
        {"names", "--names", "names.fifo", "--merge", "other.list"},
    };
    for (const std::vector<std::string>& args : commands) {
        const ProcessResult result =
            gritwheel::testing::RunProcess(XPAC_PROGRAM, args, folder_.string(), [] {
                // Kept across the program's start: a run that waits on the FIFO ends by it.
                ::alarm(20);
                return true;
            });
        EXPECT_EQ(result.Status, 1) << args[2] << " " << result.Signal;
        EXPECT_NE(result.Err.find("names.fifo\". It is a FIFO, and only a regular file can be "
                                  "replaced by the grown list"),
                  std::string::npos)
            << result.Err;
        EXPECT_EQ(result.Out, "") << args[0];
    }
}

// The order in which the lists are given, and the name that order must lead to.
struct ListOrderCase {
    std::vector<std::string> Lists;
    std::string Named; // the name the shared hash gets
};

// Two lists name one hash differently: the one given first wins; a name only the second has is
// still known.
TEST_F(RecoveryCommands, NamesGivenMoreThanOnceAreReadInOrderEarlierOnesWinning) {
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    WriteFile(At("first.list"), "data/c332789.bin\n");
    WriteFile(At("second.list"), "data/c529192.bin\nother/x.dds\n");
    WriteFile(At("t.xpac"), BuildArchive({{PathHashOf("data/c332789.bin"), "a", 0, 0},
                                          {PathHashOf("other/x.dds"), "b", 0, 0}},
                                         false));
    // The same two lists in both orders. If the choice went by the names themselves instead of the
    // order, one of the two cases would fail.
    const ListOrderCase cases[] = {
        {{"first.list", "second.list"}, "data/c332789.bin"},
        {{"second.list", "first.list"}, "data/c529192.bin"},
    };
    for (const ListOrderCase& c : cases) {
        std::vector<std::string> args = {"list", "--format", "tsv"};
        for (const std::string& list : c.Lists) {
            // Adds the option and its value side by side, once for each list, in the order of the
            // case.
            args.insert(args.end(), {"--names", list});
        }
        args.push_back("t.xpac");
        const ProcessResult result = Run(args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        // The line break before and the tab after make this match a whole first column, not a part
        // of some longer name.
        EXPECT_NE(result.Out.find("\n" + c.Named + "\t"), std::string::npos) << result.Out;
        // Only second.list has this name, so it has to be found whether that list comes first or
        // last.
        EXPECT_NE(result.Out.find("\nother/x.dds\t"), std::string::npos) << result.Out;
    }
}

// A command line that must be refused and a part of the message that says why.
struct UsageCase {
    std::vector<std::string> Args;
    std::string ErrorText;
};

TEST_F(RecoveryCommands, UsageErrorsOfTheNewOptions) {
    // The number rows cover both a value below the range, 0, and one with text after the digits,
    // 2x, which must not be read as 2. Options of another command are refused by name instead of
    // being ignored.
    const UsageCase cases[] = {
        {{"discover", "--format", "json", "a.xpac"}, "lists as table or tsv"},
        {{"discover", "--append", "--accept", "seen", "a.xpac"}, "--accept takes \"made\""},
        {{"discover", "--accept", "made", "a.xpac"}, "--accept made goes with --append"},
        {{"discover", "--threads", "0", "a.xpac"}, "--threads takes a number"},
        {{"discover", "--threads", "2x", "a.xpac"}, "--threads takes a number"},
        {{"discover", "--rounds", "0", "a.xpac"}, "--rounds takes a number from 1 to 100"},
        {{"discover", "--max-candidates", "0", "a.xpac"}, "--max-candidates takes a number"},
        {{"names", "--merge"}, "--merge needs a value"},
        {{"names", "--collisions", "--merge", "a.list"}, "--merge and --collisions"},
        {{"discover", "--merge", "a.list", "a.xpac"}, "takes no option --merge"},
        {{"discover", "--from"}, "--from needs a value"},
        {{"discover"}, "wrong number of arguments"},
        {{"unknown", "--from", "x", "a.xpac"}, "takes no option --from"},
        {{"list", "--typed-unknowns", "a.xpac"}, "takes no option --typed-unknowns"},
    };
    for (const UsageCase& usage : cases) {
        const ProcessResult result = Run(usage.Args);
        // Status 2 is for wrong usage, while failed work gives 1. This test writes none of the
        // files it names, so a 2 also shows that the arguments are checked before a file is
        // opened.
        EXPECT_EQ(result.Status, 2) << usage.Args[0] << " " << usage.ErrorText;
        EXPECT_NE(result.Err.find(usage.ErrorText), std::string::npos) << result.Err;
    }
}

} // namespace
