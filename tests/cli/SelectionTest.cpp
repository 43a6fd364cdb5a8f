// unpack's and list's selections, run as the program.
#include "CompanionFolder.h"
#include "support/FileContents.h"
#include "support/ProcessRun.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "tools/ArchiveBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::FilesBelow;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::Tree;
using gritwheel::testing::WriteFile;
using gritwheel::testing::standin::PathHashOf;
namespace fs = std::filesystem;

// The contents start with the magic bytes of their format, because --type is judged by content and
// not by extension. The tag after the bar is filler that makes a mismatch easy to read.
const std::string kDds = "DDS |dds";
const std::string kPng = "\x89PNG\r\n\x1A\n|png";
const std::string kXml = "<menu/>";

// Gives each test a fresh folder holding one archive and one name list. Six entries is a number
// the tests depend on: "not selected" counts are worked out from it, so adding an entry here
// changes the expected counts in the tests below.
class Selection : public gritwheel::testing::CompanionFolder {
protected:
    void SetUp() override {
        // Five names for six entries: the hash 0x0000ABCD has no line here, so it comes out as
        // __Unknown/0000ABCD. The two car.dds paths also differ in case, which is what the
        // --ignore-case row needs.
        WriteFile(folder_ / "names.list",
                  "data/cars/red/car.dds\ndata/Cars/Blue/CAR.DDS\ndata/car1.dds\ndata/menu.xml\n"
                  "readme.txt\n");
        // data/car1.dds holds PNG bytes on purpose, so a filter that went by extension would give
        // a different result from one that reads the content. The "2" and "u" suffixes keep
        // entries of the same format distinguishable when the written trees are compared.
        WriteFile(folder_ / "game.xpac",
                  BuildArchive({{PathHashOf("data/cars/red/car.dds"), kDds, 0, 0},
                                {PathHashOf("data/Cars/Blue/CAR.DDS"), kDds + "2", 0, 0},
                                {PathHashOf("data/car1.dds"), kPng, 0, 0},
                                {PathHashOf("data/menu.xml"), kXml, 0, 0},
                                {PathHashOf("readme.txt"), "read me", 0, 0},
                                {0x0000ABCD, kPng + "u", 0, 0}},
                               false));
    }
};

TEST_F(Selection, UnpackWritesOnlyTheSelectedEntries) {
    struct Case {
        const char* What;
        std::vector<std::string> Args;
        Tree Files;
    };
    const Tree red = {{"data/cars/red/car.dds", kDds}};
    const std::vector<Case> cases = {
        {"** across folders", {"--only", "**/car.dds"}, red},
        {"** with case ignored",
         {"--only", "**/car.dds", "--ignore-case"},
         {{"data/cars/red/car.dds", kDds}, {"data/Cars/Blue/CAR.DDS", kDds + "2"}}},
        {"* stays in its folder", {"--only", "data/*.dds"}, {{"data/car1.dds", kPng}}},
        {"a set", {"--only", "data/car[0-9].*"}, {{"data/car1.dds", kPng}}},
        {"several --only, one --exclude",
         {"--only", "data/**", "--only", "readme.txt", "--exclude", "**.dds"},
         // CAR.DDS stays: the case counts.
         {{"data/Cars/Blue/CAR.DDS", kDds + "2"},
          {"data/menu.xml", kXml},
          {"readme.txt", "read me"}}},
        {"--exclude alone",
         {"--exclude", "data/**"},
         {{"readme.txt", "read me"}, {"__Unknown/0000ABCD", kPng + "u"}}},
        {"--unknown", {"--unknown"}, {{"__Unknown/0000ABCD", kPng + "u"}}},
        {"--type by the bytes, any case",
         {"--type", "PNG"},
         {{"data/car1.dds", kPng}, {"__Unknown/0000ABCD", kPng + "u"}}},
        {"--type and --only together", {"--type", "dds", "--only", "data/cars/**"}, red},
        {"nothing matches", {"--only", "nothing"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(folder_ / "game");
        // The same files and the same count are expected whether one worker or four do the job.
        for (const unsigned jobs : {1u, 4u}) {
            std::vector<std::string> args = {"unpack",  "--names", "names.list",
                                             "--quiet", "--jobs",  std::to_string(jobs)};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            // The archive goes last, after the options of the case. Its name without the extension
            // is the folder the files are written to, here "game".
            args.push_back("game.xpac");
            const ProcessResult result = Run(args);
            ASSERT_EQ(result.Status, 0) << result.Err;
            // When no files are expected the folder is not walked at all, so that row rests on the
            // exit status and on the "6 not selected" text checked next.
            EXPECT_EQ(c.Files.empty() ? Tree{} : FilesBelow(folder_ / "game"), c.Files);
            // Selected and not selected must add up to the six entries of SetUp: the row with one
            // file expects "5 not selected".
            const std::string notSelected = std::to_string(6 - c.Files.size()) + " not selected\n";
            EXPECT_TRUE(result.Out.find(notSelected) != std::string::npos) << result.Out;
            // Files left by the one-job run would hide any that the four-job run failed to write.
            fs::remove_all(folder_ / "game");
        }
    }
}

TEST_F(Selection, ListShowsOnlyTheSelectedRows) {
    const ProcessResult result = Run({"list", "--names", "names.list", "--format", "tsv", "--only",
                                      "data/**", "--exclude", "**/red/**", "game.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> names;
    std::size_t start = result.Out.find('\n') + 1;
    while (start < result.Out.size()) {
        names.push_back(result.Out.substr(start, result.Out.find('\t', start) - start));
        start = result.Out.find('\n', start) + 1;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"data/Cars/Blue/CAR.DDS", "data/car1.dds",
                                               "data/menu.xml"}));
    EXPECT_EQ(result.Err, "xpac: 3 entries not selected\n");

    const ProcessResult digests = Run(
        {"list", "--names", "names.list", "--digest", "--unknown", "--format", "tsv", "game.xpac"});
    ASSERT_EQ(digests.Status, 0) << digests.Err;
    EXPECT_EQ(std::count(digests.Out.begin(), digests.Out.end(), '\n'), 2) << digests.Out;
    EXPECT_EQ(digests.Err, "xpac: 5 entries not selected\n");
}

// The patch's files and no others: added and changed, not the same, not the removed.
TEST_F(Selection, ChangedSinceWritesExactlyTheAddedAndChangedFiles) {
    // Against game.xpac, menu.xml and car1.dds differ, new/extra.bin is added and the red car is
    // the same. The nameless entry goes from "u" to "v" at equal length, so comparing sizes would
    // miss it. The blue car and readme.txt exist only in the old archive and must not appear in
    // the result.
    WriteFile(folder_ / "patch.xpac",
              BuildArchive({{PathHashOf("data/menu.xml"), "<menu v2/>", 0, 0},
                            {PathHashOf("data/cars/red/car.dds"), kDds, 0, 0},
                            {PathHashOf("data/car1.dds"), kPng + "!", 0, 0},
                            {PathHashOf("new/extra.bin"), "extra", 0, 0},
                            {0x0000ABCD, kPng + "v", 0, 0}},
                           true));
    // new/extra.bin is not in names.list, so it is expected under its hash, written as eight
    // upper-case hex digits.
    const Tree patch = {{"data/menu.xml", "<menu v2/>"},
                        {"data/car1.dds", kPng + "!"},
                        {"__Unknown/0000ABCD", kPng + "v"},
                        {"__Unknown/" + std::string("") +
                             [] {
                                 // Eight digits and the terminating null.
                                 char text[9];
                                 std::snprintf(text, sizeof text, "%08X",
                                               PathHashOf("new/extra.bin"));
                                 return std::string(text);
                             }(),
                         "extra"}};
    // The listing is the second form of the old side. It is made with --digest because the change
    // from "u" to "v" shows in the content alone.
    const ProcessResult listing =
        Run({"list", "--names", "names.list", "--format", "json", "--digest", "game.xpac"});
    ASSERT_EQ(listing.Status, 0) << listing.Err;
    WriteFile(folder_ / "game.json", listing.Out);
    for (const char* old : {"game.xpac", "game.json"}) {
        SCOPED_TRACE(old);
        // Each old side has to produce the whole tree by itself, not find it left over from the
        // round before.
        fs::remove_all(folder_ / "patch");
        const ProcessResult result = Run(
            {"unpack", "--names", "names.list", "--quiet", "--changed-since", old, "patch.xpac"});
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(FilesBelow(folder_ / "patch"), patch);
        // Five entries in the patch less four written leaves one. Removed entries are not counted,
        // and the leading comma keeps a number such as 11 from matching.
        EXPECT_NE(result.Out.find(", 1 not selected\n"), std::string::npos) << result.Out;
    }
}

TEST_F(Selection, RefusedSelections) {
    struct Case {
        const char* What;
        std::vector<std::string> Args;
        int Status;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {"unknown type",
         {"unpack", "--type", "mp3", "game.xpac"},
         2,
         "xpac: unknown type \"mp3\" (DDS, PNG, JPEG, TGA, OGG, WAV, RIFF, BIK, XML, TXT)\n"
         "xpac: Try \"xpac --help\".\n"},
        {"rejected old archive",
         {"unpack", "--names", "names.list", "--changed-since", "bad.xpac", "game.xpac"},
         1,
         "xpac: bad.xpac: Invalid XPAC archive!\n"},
        {"a selection on a command without one", {"hash", "--only", "x"}, 0, ""},
    };
    WriteFile(folder_ / "bad.xpac", std::string(24, '\x01'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ProcessResult result = Run(c.Args);
        EXPECT_EQ(result.Status, c.Status) << result.Err;
        EXPECT_EQ(result.Err, c.Err);
    }
    EXPECT_FALSE(fs::exists(folder_ / "game")) << "a refused selection wrote files";
}

} // namespace
