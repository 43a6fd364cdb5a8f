// xpac pack and xpac info run as real processes on real files.
#include "CompanionFolder.h"
#include "namebase/HexText.h"
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "tools/ArchiveBuilder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <thread>

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::Holds;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::ReadFile;
using gritwheel::testing::WriteFile;
namespace fs = std::filesystem;

class PackCommand : public gritwheel::testing::CompanionFolder {
protected:
    // Leaves each test with an archive and its unpacked tree in "game". The entry 0000ABCD has no
    // name in the list, and packed.bin holds two bytes but states 9, which makes it the one entry
    // whose ZSize differs from its Size. The refusal and info tests below depend on that.
    void SetUp() override {
        WriteFile(folder_ / "names.list", "data/menu.xml\nreadme.txt\npacked.bin\n");
        WriteFile(folder_ / "game.xpac",
                  BuildArchive({{PathHashOf("data/menu.xml"), "<menu/>", 7, 0},
                                {PathHashOf("readme.txt"), "read me", 7, 0},
                                {PathHashOf("packed.bin"), "zz", 9, 0},
                                {0x0000ABCD, "secret", 6, 0}},
                               false));
        ASSERT_EQ(Run({"unpack", "--quiet", "--names", "names.list", "game.xpac"}).Status, 0);
    }
};

TEST_F(PackCommand, PacksAnUntouchedTreeIntoTheOriginalAndSaysWhatItDid) {
    const ProcessResult result =
        Run({"pack", "--names", "names.list", "--like", "game.xpac", "game", "new.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // Unpacking and packing again must give the same bytes, including the unnamed entry and the
    // one with the differing ZSize. The 126 bytes reported below are the 104 up to the table's end
    // plus 7 + 7 + 2 + 6 bytes of data.
    EXPECT_EQ(ReadFile(folder_ / "new.xpac"), ReadFile(folder_ / "game.xpac"));
    EXPECT_TRUE(Holds(result.Out,
                      "new.xpac: 4 entries unchanged, 0 changed in place, 0 moved to "
                      "the end, 0 added, 0 taken from the original; 126 bytes written\n"))
        << result.Out;
    EXPECT_TRUE(Holds(result.Out, "XPAC archive packed.\n"));
}

TEST_F(PackCommand, AChangedTreeListsAsChanged) {
    WriteFile(folder_ / "game/readme.txt", "read me again, longer");
    fs::create_directories(folder_ / "game/more");
    WriteFile(folder_ / "game/more/new.txt", "new");
    const ProcessResult result =
        Run({"pack", "--names", "names.list", "--add", "--like", "game.xpac", "game", "new.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "3 entries unchanged, 0 changed in place, 1 moved to the end, "
                                  "1 added, 0 taken from the original"))
        << result.Out;
    const ProcessResult listed =
        Run({"list", "--names", "names.list", "--format", "tsv", "new.xpac"});
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_TRUE(Holds(listed.Out, "readme.txt\t")) << listed.Out;
    fs::create_directories(folder_ / "out");
    const ProcessResult unpacked =
        Run({"unpack", "--quiet", "--names", "names.list", "-o", "out", "new.xpac"});
    ASSERT_EQ(unpacked.Status, 0) << unpacked.Err;
    EXPECT_EQ(ReadFile(folder_ / "out/new/readme.txt"), "read me again, longer");
    EXPECT_EQ(ReadFile(folder_ / "out/new/data/menu.xml"), "<menu/>");
    const std::string added = "__Unknown/" + gritwheel::HexText8(PathHashOf("more/new.txt"));
    EXPECT_EQ(ReadFile(folder_ / "out/new" / added), "new");
}

#ifndef _WIN32
// Links and FIFOs as POSIX makes them; a Windows user needs a right of its own to make links.

// A mod folder from someone else may hold links to the packer's own files: none is followed,
// and the summary names each link and special file left out.
TEST_F(PackCommand, NamesTheLinksAndSpecialFilesItLeavesOutAndFollowsNone) {
    WriteFile(folder_ / "secret.txt", "the packer's own secret");
    fs::remove(folder_ / "game/readme.txt");
    fs::create_symlink(folder_ / "secret.txt", folder_ / "game/readme.txt");
    fs::create_symlink(folder_ / "secret.txt", folder_ / "game/data/leak.txt");
    ASSERT_EQ(::mkfifo((folder_ / "game/pipe").c_str(), 0600), 0);
    const ProcessResult result =
        Run({"pack", "--names", "names.list", "--add", "--like", "game.xpac", "game", "new.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "3 entries unchanged, 0 changed in place, 0 moved to the end, "
                                  "0 added, 1 taken from the original"))
        << result.Out;
    EXPECT_TRUE(Holds(result.Out, "Left out, links and special files, never followed or read: "
                                  "data/leak.txt (a link, not followed), pipe (a FIFO), "
                                  "readme.txt (a link, not followed)\n"))
        << result.Out;
    EXPECT_EQ(ReadFile(folder_ / "new.xpac"), ReadFile(folder_ / "game.xpac"));
}

#endif

// One refused call: `Prepare` changes the folder just before the run, and `Message` is a part of
// the expected error text.
struct RefusalRow {
    std::string Name;
    std::function<void(const fs::path&)> Prepare;
    std::vector<std::string> Args;
    std::string Message;
};

TEST_F(PackCommand, RefusalsExitOneWithTheirMessageAndWriteNothing) {
    fs::create_directories(folder_ / "out");
    // The rows share one folder and run in order, so what a `Prepare` writes stays. The first
    // row's "yy" is still in game/packed.bin when the second asks for game.xpac as its own output,
    // and that row must still get its own message. "yy" is as long as "zz", so the refusal does
    // not come from a changed length.
    const std::vector<RefusalRow> rows = {
        {"a changed entry whose ZSize differs",
         [](const fs::path& folder) { WriteFile(folder / "game/packed.bin", "yy"); },
         {"pack", "--names", "names.list", "--like", "game.xpac", "game", "out/new.xpac"},
         "entry 3 of 4 \"packed.bin\""},
        {"the original as the new file",
         [](const fs::path&) {},
         {"pack", "--names", "names.list", "--like", "game.xpac", "game", "game.xpac"},
         "is the original archive itself"},
        {"a missing folder",
         [](const fs::path&) {},
         {"pack", "--names", "names.list", "--like", "game.xpac", "absent", "out/new.xpac"},
         "Cannot open folder"},
        {"an archive that is none",
         [](const fs::path& folder) { WriteFile(folder / "bad.xpac", std::string(32, 'x')); },
         {"pack", "--names", "names.list", "--like", "bad.xpac", "game", "out/new.xpac"},
         "Invalid XPAC archive!"},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Prepare(folder_);
        const std::string before = ReadFile(folder_ / "game.xpac");
        const ProcessResult result = Run(row.Args);
        EXPECT_EQ(result.Status, 1);
        EXPECT_TRUE(Holds(result.Err, row.Message)) << result.Err;
        // An empty folder rules out a temporary file left behind as well as a finished archive. It
        // is created before the loop because is_empty throws on a missing path.
        EXPECT_TRUE(fs::is_empty(folder_ / "out"));
        EXPECT_EQ(ReadFile(folder_ / "game.xpac"), before);
    }
}

TEST_F(PackCommand, InfoTellsTheLayoutAsTableAndJson) {
    const ProcessResult table = Run({"info", "game.xpac"});
    ASSERT_EQ(table.Status, 0) << table.Err;
    EXPECT_TRUE(Holds(table.Out, "Entries:           4\n")) << table.Out;
    EXPECT_TRUE(Holds(table.Out, "Table end:         104\n"));
    // The one entry is packed.bin, with 2 bytes of data against a stated 9.
    EXPECT_TRUE(Holds(table.Out, "ZSize = Size:      not for 1 entries")) << table.Out;
    const ProcessResult json = Run({"info", "--format", "json", "game.xpac"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_TRUE(Holds(json.Out, "\"table_end\": 104")) << json.Out;
    EXPECT_TRUE(Holds(json.Out, "\"fifth_words\": \"constant, 0\""));
    EXPECT_EQ(Run({"info", "absent.xpac"}).Status, 1);
}

// Two entries behind the table (84 bytes), and one whose range is the first entry's record.
std::string InsideTableArchive() {
    gritwheel::XpacHeader header;
    header.EntryCount = 3;
    header.FifthWord = 84; // the table's end and the data start
    header.SixthWord = 92; // the file size
    return gritwheel::testing::RawArchive(header, {{PathHashOf("a.txt"), 84, 4, 4, 0},
                                                   {PathHashOf("table.bin"), 24, 20, 20, 0},
                                                   {PathHashOf("b.txt"), 88, 4, 4, 0}}) +
           "aaaabbbb";
}

TEST_F(PackCommand, InfoNamesTheEntriesInsideTheTable) {
    WriteFile(folder_ / "inside.xpac", InsideTableArchive());
    const ProcessResult table = Run({"info", "inside.xpac"});
    ASSERT_EQ(table.Status, 0) << table.Err;
    EXPECT_TRUE(Holds(table.Out, "Overlapping:       none\nInside the table:  entries 2\n"))
        << table.Out;
    const ProcessResult json = Run({"info", "--format", "json", "inside.xpac"});
    EXPECT_TRUE(Holds(json.Out, "\"inside_table\": [2]")) << json.Out;
}

TEST_F(PackCommand, APackThatWouldChangeAnEntryInsideTheTableIsRefused) {
    WriteFile(folder_ / "inside.list", "a.txt\ntable.bin\nb.txt\n");
    WriteFile(folder_ / "inside.xpac", InsideTableArchive());
    ASSERT_EQ(Run({"unpack", "--quiet", "--names", "inside.list", "inside.xpac"}).Status, 0);
    WriteFile(folder_ / "inside/a.txt", "longer than before");
    const ProcessResult result =
        Run({"pack", "--names", "inside.list", "--like", "inside.xpac", "inside", "new.xpac"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(Holds(result.Err, "The data of entry 2 of 3 \"table.bin\" (bytes 24 to 43) lies "
                                  "inside the header or the table"))
        << result.Err;
    EXPECT_FALSE(fs::exists(folder_ / "new.xpac"));
}

TEST_F(PackCommand, OnlyTheFileSizeWordIsRewrittenAndTheOthersAreNamedOnce) {
    // Words 3, 5 and 6 hold the table's size, its end (the data start too) and the file size.
    gritwheel::XpacHeader header;
    header.EntryCount = 3;
    header.ThirdWord = 60;
    header.FifthWord = 84;
    header.SixthWord = 96;
    WriteFile(folder_ / "words.list", "a.txt\nb.txt\nc.txt\n");
    WriteFile(folder_ / "words.xpac",
              gritwheel::testing::RawArchive(header, {{PathHashOf("a.txt"), 84, 4, 4, 0},
                                                      {PathHashOf("b.txt"), 88, 4, 4, 0},
                                                      {PathHashOf("c.txt"), 92, 4, 4, 0}}) +
                  "aaaabbbbcccc");
    ASSERT_EQ(Run({"unpack", "--quiet", "--names", "words.list", "words.xpac"}).Status, 0);
    WriteFile(folder_ / "words/added.txt", "added");
    const ProcessResult result = Run(
        {"pack", "--names", "words.list", "--add", "--like", "words.xpac", "words", "new.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "Computed anew: header word 6 (the file size)\n")) << result.Out;
    EXPECT_TRUE(Holds(result.Out, "header word 3 (3C000000 as stored, equal to the table's size), "
                                  "header word 5 (54000000 as stored, equal to the table's end "
                                  "and the data start)"))
        << result.Out;
    const std::string packed = ReadFile(folder_ / "new.xpac");
    EXPECT_EQ(packed.substr(8, 4), std::string("\x3C\0\0\0", 4));
    EXPECT_EQ(packed.substr(16, 4), std::string("\x54\0\0\0", 4));
}

TEST_F(PackCommand, AnAddedFileIsHashedWithTheSeparatorOfTheList) {
    WriteFile(folder_ / "windows.list", "sound\\x.wav\nsound\\y.wav\n");
    WriteFile(folder_ / "windows.xpac", BuildArchive({{PathHashOf("sound\\x.wav"), "x", 1, 0},
                                                      {PathHashOf("sound\\y.wav"), "y", 1, 0}},
                                                     false));
    ASSERT_EQ(Run({"unpack", "--quiet", "--names", "windows.list", "windows.xpac"}).Status, 0);
    fs::create_directories(folder_ / "windows/graphics");
    WriteFile(folder_ / "windows/graphics/added.png", "png");
    const ProcessResult result = Run({"pack", "--names", "windows.list", "--add", "--like",
                                      "windows.xpac", "windows", "new.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(Holds(result.Out, "\n1 added file hashed as \".\\\" and the path with \"\\\" "
                                  "between folders, as 2 of the name list's 2 lines with folders "
                                  "write it\n"))
        << result.Out;
    const ProcessResult listed =
        Run({"list", "--names", "windows.list", "--format", "tsv", "new.xpac"});
    EXPECT_TRUE(Holds(listed.Out, gritwheel::HexText8(PathHashOf("graphics\\added.png"))))
        << listed.Out;
}

#ifndef _WIN32
// Signals sent to the running pack, and its open files seen through /proc: POSIX only.
TEST(PackInterruption, LeavesNoNewArchiveAndNoTemporaryFile) {
    using gritwheel::testing::LargestFileOpenBelow;
    using gritwheel::testing::StartedProcess;
    using gritwheel::testing::StillRunning;
    const gritwheel::testing::TempFolder temp;
    const fs::path folder = temp.Path();
    WriteFile(folder / "names.list", "big.bin\n");
    WriteFile(folder / "game.xpac", BuildArchive({{PathHashOf("big.bin"), "small", 5, 0}}, false));
    fs::create_directories(folder / "tree");
    fs::create_directories(folder / "out");
    {
        // Real bytes, so that the copy takes long enough to be caught in it.
        std::ofstream big(folder / "tree/big.bin", std::ios::binary);
        const std::string block(1 << 20, 'b');
        for (int i = 0; i < 768; ++i) {
            big.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    struct Row {
        int Signal;
        bool Named; // under a temporary name instead of an unnamed file
    };
    for (const Row row : {Row{SIGINT, false}, Row{SIGTERM, false}, Row{SIGKILL, false},
                          Row{SIGINT, true}, Row{SIGKILL, true}}) {
        SCOPED_TRACE(std::string(strsignal(row.Signal)) + (row.Named ? ", named" : ", unnamed"));
        const auto setup = [named = row.Named] {
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
                std::signal(s, SIG_DFL);
            }
            if (named) {
                ::setenv("GRITWHEEL_NAMED_TEMPORARY_FILES", "1", 1);
            } else {
                ::unsetenv("GRITWHEEL_NAMED_TEMPORARY_FILES");
            }
            return true;
        };
        StartedProcess pack(XPAC_PROGRAM,
                            {"pack", "--quiet", "--names", "names.list", "--like", "game.xpac",
                             "tree", "out/new.xpac"},
                            folder.string(), setup);
        bool caught = false;
        while (StillRunning(pack.Id()) && !caught) {
            caught = LargestFileOpenBelow(pack.Id(), folder / "out") >= (1u << 20);
        }
        ASSERT_TRUE(caught) << "the pack ended before writing";
        ASSERT_EQ(::kill(pack.Id(), row.Signal), 0);
        const ProcessResult result = pack.Wait();
        EXPECT_EQ(result.Signal, row.Signal) << result.Err;
        std::vector<std::string> left = gritwheel::testing::NamesIn(folder / "out");
        // A kill leaves no chance to clean up: a temporary name may stay, never the real one.
        if (row.Signal == SIGKILL && row.Named) {
            std::erase_if(left, [](const std::string& name) { return name.starts_with(".xpac-"); });
            for (const auto& item : fs::directory_iterator(folder / "out")) {
                fs::remove(item.path());
            }
        }
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

#endif

} // namespace
