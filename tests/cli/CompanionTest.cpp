// The companion run as a real process on real files.
#include "CompanionFolder.h"
#include "support/CoreFixture.h"
#include "support/ProcessRun.h"
#include "support/Sanitizers.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/Version.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using gritwheel::BuildArchive;
using gritwheel::BuiltEntry;
using gritwheel::testing::ChildSetup;
using gritwheel::testing::kAddressSanitizer;
using gritwheel::testing::NamesIn;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::ReadFile;
using gritwheel::testing::WriteFile;
using gritwheel::testing::standin::Hex8;
using gritwheel::testing::standin::PathHashOf;
namespace fs = std::filesystem;

// Fixture for the tests of unpack, list and the other commands. Its sample archive gives the
// numbers many of them expect: a 24-byte header and four 20-byte records put the first data at
// 104, or 0x68.
class Companion : public gritwheel::testing::CompanionFolder {
protected:
    // Three named entries, one of them in a nested folder, and one the list does not know.
    std::string WriteSampleArchive(const std::string& name, bool bigEndian = false) {
        // The three lines end in CR LF, in LF and in nothing, so a reader that kept the CR or lost
        // the last line would leave an entry unnamed. Each call overwrites names.list, so a test
        // with a list of its own writes it after this or does without the sample.
        WriteFile(folder_ / "names.list", "data/menu.xml\r\ndata/cars/car.dds\nreadme.txt");
        // The data follow each other: 7 bytes at 0x68, 3 at 0x6F, none at 0x72 and 6 at 0x72. The
        // 99 differs from the 3 bytes stored, so that a listing which mixed up the two size
        // columns would show it.
        WriteFile(folder_ / name, BuildArchive({{PathHashOf("data/menu.xml"), "<menu/>", 7, 0},
                                                {PathHashOf("data/cars/car.dds"), "DDS", 99, 0},
                                                {PathHashOf("readme.txt"), "", 0, 0},
                                                {0x0000ABCD, "secret", 6, 0}},
                                               bigEndian));
        return name;
    }
};

TEST_F(Companion, UnpacksArchiveIntoFolderNamedAfterIt) {
    // The archive and the list are written while the arguments are built, which is finished before
    // Run starts the program.
    const ProcessResult result =
        Run({"unpack", "--names", "names.list", WriteSampleArchive("cars.v2.xpac")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The name is cut at its first dot for the folder, so cars.v2.xpac unpacks into cars. The 16
    // bytes are 7 + 3 + 0 + 6, what was stored, and the 99 of the second entry does not enter the
    // sum.
    EXPECT_EQ(result.Out, "cars.v2.xpac: 4 entries, 3 named, 1 unknown, 16 bytes written\n"
                          "XPAC Archive Successfully Unpacked.\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(ReadFile(folder_ / "cars/data/menu.xml"), "<menu/>");
    EXPECT_EQ(ReadFile(folder_ / "cars/data/cars/car.dds"), "DDS");
    EXPECT_TRUE(fs::is_regular_file(folder_ / "cars/readme.txt"));
    // An entry with an empty range still gets its file, of length 0.
    EXPECT_EQ(fs::file_size(folder_ / "cars/readme.txt"), 0u);
    EXPECT_EQ(ReadFile(folder_ / "cars/__Unknown/0000ABCD"), "secret");
}

TEST_F(Companion, BigEndianTwinListsTheSameRows) {
    WriteSampleArchive("big.xpac", true);
    WriteSampleArchive("little.xpac", false);
    const ProcessResult big = Run({"list", "--names", "names.list", "--format", "tsv", "big.xpac"});
    const ProcessResult little =
        Run({"list", "--names", "names.list", "--format", "tsv", "little.xpac"});
    ASSERT_EQ(big.Status, 0) << big.Err;
    // Equal output alone would also hold if both listings were wrong in the same way, so one row
    // is checked against known numbers below: offset 0x68 + 7 = 0x6F, then 99 and 3.
    EXPECT_EQ(big.Out, little.Out);
    EXPECT_NE(big.Out.find("data/cars/car.dds\t0000006F\t99\t3\t" +
                           Hex8(PathHashOf("data/cars/car.dds")) + "\n"),
              std::string::npos)
        << big.Out;
}

TEST_F(Companion, ListFormats) {
    const std::string archive = WriteSampleArchive("a.xpac");
    const ProcessResult tsv = Run({"list", "--names", "names.list", "--format", "tsv", archive});
    ASSERT_EQ(tsv.Status, 0) << tsv.Err;
    EXPECT_EQ(tsv.Out.substr(0, tsv.Out.find('\n')), "name\toffset\tzsize\tsize\thash");
    EXPECT_NE(tsv.Out.find("__Unknown/0000ABCD\t00000072\t6\t6\t0000ABCD\n"), std::string::npos)
        << tsv.Out;

    const ProcessResult json = Run({"list", "--names", "names.list", "--format", "json", archive});
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_NE(json.Out.find("{\"name\": \"data/menu.xml\", \"offset\": 104, \"zsize\": "
                            "7, \"size\": 7, \"hash\": \"" +
                            Hex8(PathHashOf("data/menu.xml")) + "\"}"),
              std::string::npos)
        << json.Out;

    const ProcessResult table = Run({"list", "--names", "names.list", archive});
    ASSERT_EQ(table.Status, 0) << table.Err;
    EXPECT_NE(table.Out.find("00000068  7          7          "), std::string::npos) << table.Out;
    EXPECT_FALSE(fs::exists(folder_ / "a")) << "list wrote files";
}

TEST_F(Companion, JsonKeepsNonUtf8NamesReadable) {
    // The hex escape ends at the dot, which is no hex digit. A letter from a to f in its place
    // would be read into the escape.
    const std::string latin1 = "caf\xE9.txt";
    WriteFile(folder_ / "names.list", latin1 + "\n");
    WriteFile(folder_ / "a.xpac", BuildArchive({{PathHashOf(latin1), "x", 1, 0}}, false));
    const ProcessResult json = Run({"list", "--names", "names.list", "--format", "json", "a.xpac"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    EXPECT_NE(json.Out.find("\"caf\\u00E9.txt\""), std::string::npos) << json.Out;
}

TEST_F(Companion, HashPrintsEightDigitsAndNothingForEmptyText) {
    const ProcessResult result = Run({"hash", "data/menu.xml", "", " padded ", "--quiet"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // One line for each argument: the empty text gives an empty line, so the lines still match the
    // arguments by position, the blanks around "padded" are hashed with it, and --quiet is a text
    // like the others.
    EXPECT_EQ(result.Out, Hex8(PathHashOf("data/menu.xml")) + "\n\n" +
                              Hex8(PathHashOf(" padded ")) + "\n" + Hex8(PathHashOf("--quiet")) +
                              "\n");
}

TEST_F(Companion, NamesCountsEveryLineAndFindsCollisions) {
    // These two paths share a hash under the stand-in routine.
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    // The two colliding lines are kept apart by another one, so comparing neighbours would not
    // find them. The last line has no line end and still counts, which makes four records.
    WriteFile(folder_ / "names.list", "data/c332789.bin\nother.txt\ndata/c529192.bin\nlast.txt");
    const ProcessResult plain = Run({"names", "--names", "names.list"});
    EXPECT_EQ(plain.Out, "Base Records: 4\n");
    const ProcessResult collisions = Run({"names", "--names", "names.list", "--collisions"});
    ASSERT_EQ(collisions.Status, 0) << collisions.Err;
    // A collision is one row: the shared hash, then both names, separated by tabs.
    EXPECT_EQ(collisions.Out, "Base Records: 4\n" + Hex8(PathHashOf("data/c332789.bin")) +
                                  "\tdata/c332789.bin\tdata/c529192.bin\n");
}

TEST_F(Companion, VersionAndHelp) {
    EXPECT_EQ(Run({"--version"}).Out, std::string("xpac ") + gritwheel::kVersionText + "\n");
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("unpack [--names FILE] [--output DIR] [--jobs N] [--typed-unknowns]"),
              std::string::npos);
    // These fragments are searched for and not the whole help compared, so other wording can
    // change without touching the test.
    EXPECT_NE(help.Out.find("diff [--names FILE] [--format table|tsv|json] [--all] OLD NEW"),
              std::string::npos);
    EXPECT_NE(help.Out.find("-o, --output DIR"), std::string::npos) << help.Out;
    // What scripts rely on: the end of options, the json field for raw bytes, the statuses.
    EXPECT_NE(help.Out.find("\n  --             "), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("name_bytes"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("cannot be written"), std::string::npos) << help.Out;
}

// One run that should fail. Some tests look for ErrorText anywhere in standard error, others
// compare it whole or as the beginning, so a row's text has to suit the loop that reads it.
struct FailureCase {
    const char* Label;
    std::vector<std::string> Args;
    int Status;
    std::string ErrorText; // expected within standard error; "" expects none
};

// The rows run one after another in the same folder and nothing is removed between them. The
// checks after the loop therefore judge what all of them together left behind.
TEST_F(Companion, ExitStatusesAndErrorTexts) {
    WriteSampleArchive("good.xpac");
    // 8 bytes and 16 zeros make 24, the full size of a header, so the file is refused for what it
    // holds and not for being too short.
    WriteFile(folder_ / "rejected.xpac",
              std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + std::string(16, '\0'));
    std::string truncated = BuildArchive({{1, "", 0, 0}, {2, "def", 3, 0}}, false);
    // After the 24-byte header, 30 bytes hold one whole record of 20 and half of the second. Hence
    // the error at entry 2 of 2.
    WriteFile(folder_ / "truncated.xpac", truncated.substr(0, 24 + 30));
    std::string pastEnd = BuildArchive({{1, "abc", 3, 0}}, false);
    // The only entry declares 3 bytes and the file ends after 2 of them, so the table reads well
    // and the failure comes with the data.
    WriteFile(folder_ / "pastend.xpac", pastEnd.substr(0, pastEnd.size() - 1));
    const std::string here = folder_.string() + "/";
    const FailureCase cases[] = {
        {"no command", {}, 2, "xpac: no command given"},
        {"unknown command", {"frobnicate"}, 2, "unknown command"},
        {"list needs an archive", {"list"}, 2, "wrong number of arguments"},
        {"option of another command", {"unpack", "--format", "tsv", "good.xpac"}, 2, "--format"},
        {"unknown format", {"list", "--format", "xml", "good.xpac"}, 2, "unknown format"},
        {"no writers", {"unpack", "--jobs", "0", "good.xpac"}, 2, "--jobs takes a number"},
        {"too many writers", {"unpack", "--jobs", "65", "good.xpac"}, 2, "--jobs takes a number"},
        {"writers not a number", {"unpack", "--jobs", "4x", "good.xpac"}, 2, "--jobs takes"},
        {"writers for a listing", {"list", "--jobs", "2", "good.xpac"}, 2, "--jobs"},
        {"rejected header",
         {"unpack", "--quiet", "rejected.xpac"},
         1,
         "rejected.xpac: Invalid XPAC archive!\n"},
        {"missing archive",
         {"unpack", "missing.xpac"},
         1,
         "Cannot open file \"" + here + "missing.xpac\". No such file or directory.\n"},
        {"truncated table",
         {"unpack", "truncated.xpac"},
         1,
         "ends inside its entry table, at entry 2 of 2.\n"},
        {"range past the end",
         {"unpack", "pastend.xpac"},
         1,
         "pastend.xpac: entry 1 of 1 \"__Unknown/00000001\": Stream read error (the archive is "
         "too short for the entry's range).\n"},
        {"range past the end on several writers",
         {"unpack", "--jobs", "4", "pastend.xpac"},
         1,
         "pastend.xpac: entry 1 of 1 \"__Unknown/00000001\": Stream read error (the archive is "
         "too short for the entry's range).\n"},
        {"later archives still tried",
         {"unpack", "rejected.xpac", "good.xpac"},
         1,
         "Invalid XPAC archive!"},
    };
    for (const FailureCase& failure : cases) {
        const ProcessResult result = Run(failure.Args);
        EXPECT_EQ(result.Status, failure.Status) << failure.Label << ": " << result.Err;
        EXPECT_NE(result.Err.find(failure.ErrorText), std::string::npos)
            << failure.Label << ": " << result.Err;
        // Only the last row has an archive that can be unpacked, so the success line is wanted
        // there and nowhere else. The label is made a std::string because comparing two char
        // pointers would compare addresses.
        EXPECT_EQ(result.Out.find("Successfully") != std::string::npos,
                  failure.Label == std::string("later archives still tried"))
            << failure.Label << ": " << result.Out;
    }
    // Written by the last row, after rejected.xpac had failed before it on the same command line.
    // The status is still 1, as one archive of the two failed.
    EXPECT_TRUE(fs::is_regular_file(folder_ / "good/data/menu.xml"));
    EXPECT_FALSE(fs::exists(folder_ / "rejected")) << "a rejected archive made its folder";
    // The first record was whole and its range is empty, so it needs no byte from beyond the cut
    // and its file is made before the second record fails.
    EXPECT_TRUE(fs::is_regular_file(folder_ / "truncated/__Unknown/00000001"));
    EXPECT_FALSE(fs::exists(folder_ / "truncated/__Unknown/00000002"))
        << "an entry was unpacked from beyond the end of the table";
    EXPECT_FALSE(fs::exists(folder_ / "pastend/__Unknown/00000001"))
        << "a range past the end left a file";
}

TEST_F(Companion, OutputOptionMakesEachArchivesFolderInTheGivenOne) {
    WriteSampleArchive("cars.xpac");
    fs::create_directory(folder_ / "sub");
    WriteSampleArchive("sub/bikes.v2.xpac");
    WriteSampleArchive("--help");
    // Files stand where the folders beside the archives would go: writing there fails.
    for (const char* inTheWay : {"cars", "sub/bikes", "--help_unpacked"}) {
        WriteFile(folder_ / inTheWay, "in the way");
    }
    fs::create_directory(folder_ / "real");
    fs::create_directory_symlink("real", folder_ / "link");
    const std::string named = "XPAC Archive Successfully Unpacked.\n";
    struct Case {
        const char* Label;
        std::vector<std::string> Args;
        std::vector<std::string> Roots; // below the test's folder
    };
    const Case cases[] = {
        {"--output", {"unpack", "--output", "out", "cars.xpac"}, {"out/cars"}},
        {"-o", {"unpack", "-o", "out", "cars.xpac"}, {"out/cars"}},
        {"several archives, the option last",
         {"unpack", "cars.xpac", "sub/bikes.v2.xpac", "-o", "out/"},
         {"out/cars", "out/bikes"}},
        {"absolute folder",
         {"unpack", "-o", (folder_ / "out").string(), "sub/bikes.v2.xpac"},
         {"out/bikes"}},
        {"after --", {"unpack", "-o", "out", "--", "--help"}, {"out/--help_unpacked"}},
        {"-o after -- is an archive", {"unpack", "--output", "out", "--", "-o"}, {}},
        {"a link to a folder", {"unpack", "-o", "link", "cars.xpac"}, {"real/cars"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_ / "out");
        fs::create_directory(folder_ / "out");
        fs::remove_all(folder_ / "real/cars");
        std::vector<std::string> args = c.Args;
        args.insert(args.begin() + 1, {"--quiet", "--names", "names.list"});
        const ProcessResult result = Run(args);
        if (c.Roots.empty()) {
            EXPECT_EQ(result.Status, 1) << c.Label;
            EXPECT_EQ(result.Err, "xpac: Cannot open file \"" + (folder_ / "-o").string() +
                                      "\". No such file or directory.\n")
                << c.Label;
            continue;
        }
        EXPECT_EQ(result.Status, 0) << c.Label << ": " << result.Err;
        EXPECT_EQ(result.Err, "") << c.Label;
        for (const std::string& root : c.Roots) {
            EXPECT_EQ(ReadFile(folder_ / root / "data/menu.xml"), "<menu/>") << c.Label;
            EXPECT_EQ(ReadFile(folder_ / root / "data/cars/car.dds"), "DDS") << c.Label;
            EXPECT_EQ(ReadFile(folder_ / root / "__Unknown/0000ABCD"), "secret") << c.Label;
        }
        std::size_t completed = 0;
        for (std::size_t at = 0; (at = result.Out.find(named, at)) != std::string::npos; ++at) {
            ++completed;
        }
        EXPECT_EQ(completed, c.Roots.size()) << c.Label << ": " << result.Out;
    }
    EXPECT_TRUE(fs::is_symlink(folder_ / "link")) << "the link was replaced";
    for (const char* inTheWay : {"cars", "sub/bikes", "--help_unpacked"}) {
        EXPECT_EQ(ReadFile(folder_ / inTheWay), "in the way") << inTheWay;
    }
}

TEST_F(Companion, OutputFolderThatIsNoFolderEndsBeforeAnyWork) {
    WriteSampleArchive("cars.xpac");
    WriteSampleArchive("bikes.xpac");
    fs::create_symlink("gone", folder_ / "dangling");
    const std::string here = folder_.string() + "/";
    const FailureCase cases[] = {
        {"missing, one line for all archives",
         {"unpack", "-o", "nowhere", "cars.xpac", "bikes.xpac"},
         1,
         "xpac: Cannot open folder \"" + here + "nowhere\". No such file or directory.\n"},
        {"a file",
         {"unpack", "--output", "cars.xpac", "bikes.xpac"},
         1,
         "xpac: Cannot open folder \"" + here + "cars.xpac\". Not a directory.\n"},
        {"a dangling link",
         {"unpack", "-o", "dangling", "cars.xpac"},
         1,
         "xpac: Cannot open folder \"" + here + "dangling\". No such file or directory.\n"},
        {"missing below a missing one",
         {"unpack", "-o", "a/b", "cars.xpac"},
         1,
         "xpac: Cannot open folder \"" + here + "a/b\". No such file or directory.\n"},
        {"no value", {"unpack", "cars.xpac", "-o"}, 2, "xpac: -o needs a value\n"},
        {"empty value",
         {"unpack", "--output", "", "cars.xpac"},
         2,
         "xpac: --output needs a folder\n"},
        {"not taken by list",
         {"list", "-o", ".", "cars.xpac"},
         2,
         "xpac: \"list\" takes no option -o\n"},
    };
    for (const FailureCase& failure : cases) {
        const ProcessResult result = Run(failure.Args);
        EXPECT_EQ(result.Status, failure.Status) << failure.Label;
        // A usage error adds its hint; a missing folder is told once, whatever the archives.
        EXPECT_EQ(failure.Status == 2 ? result.Err.substr(0, failure.ErrorText.size()) : result.Err,
                  failure.ErrorText)
            << failure.Label;
        EXPECT_EQ(result.Out, "") << failure.Label;
    }
    EXPECT_EQ(NamesIn(folder_),
              (std::vector<std::string>{"bikes.xpac", "cars.xpac", "dangling", "names.list"}))
        << "a folder was made";
    // hash takes any text: -o too.
    EXPECT_EQ(Run({"hash", "-o"}).Out, Hex8(PathHashOf("-o")) + "\n");
}

// Cuts the sample at each length from 0 to its full 120 bytes (24 of header, 80 of table, 16 of
// data), so the end falls once at each position within each part.
TEST_F(Companion, EveryCutOfAnArchiveFailsWithoutTheSuccessLine) {
    WriteSampleArchive("whole.xpac");
    const std::string whole = ReadFile(folder_ / "whole.xpac");
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        WriteFile(folder_ / "cut.xpac", whole.substr(0, cut));
        // The entries ahead of a cut may have been written by the run before, so its folder is
        // removed and each run starts from nothing.
        fs::remove_all(folder_ / "cut");
        const ProcessResult result =
            Run({"unpack", "--quiet", "--names", "names.list", "cut.xpac"});
        // Only the cut at 120 leaves the archive whole. One byte less already takes the last byte
        // of the secret, and that run has to fail.
        const bool complete = cut == whole.size();
        EXPECT_EQ(result.Status, complete ? 0 : 1) << cut << ": " << result.Err;
        EXPECT_EQ(result.Out.find("Successfully") != std::string::npos, complete)
            << cut << ": " << result.Out;
        // One finished message naming what went wrong, ending in the error box's period.
        if (!complete) {
            EXPECT_TRUE(result.Err.size() > 2 && result.Err.ends_with(".\n"))
                << cut << ": " << result.Err;
        }
    }
}

TEST_F(Companion, RefusedListAndOutputFolderGiveTheToolsTexts) {
    const std::string archive = WriteSampleArchive("good.xpac");
    fs::create_directory(folder_ / "listdir");
    const ProcessResult folderList = Run({"unpack", "--names", "listdir", archive});
    EXPECT_EQ(folderList.Err, "xpac: Cannot open file \"" + (folder_ / "listdir").string() +
                                  "\". Is a directory.\n");
    EXPECT_EQ(folderList.Status, 1) << "an explicit list that cannot be read ends the command";
    EXPECT_EQ(folderList.Out, "");
    EXPECT_FALSE(fs::exists(folder_ / "good")) << "the archive was unpacked without its list";

    if (gritwheel::testing::RunningAsRoot() && !gritwheel::testing::ChildCanMount()) {
        GTEST_SKIP() << "root writes through folder permissions, and this run may not mount";
    }
    fs::create_directory(folder_ / "ro");
    fs::rename(folder_ / archive, folder_ / "ro/game.xpac");
    const auto report = gritwheel::testing::RunInChild([&] {
        std::string reason = "Permission denied";
        if (gritwheel::testing::ChildCanMount()) {
            gritwheel::testing::EnterPrivateMountNamespace();
            gritwheel::testing::MakeReadOnly((folder_ / "ro").string());
            reason = "Read-only file system";
        } else {
            fs::permissions(folder_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        }
        const ProcessResult result = Run({"unpack", "--names", "names.list", "ro/game.xpac"});
        const std::string expected = "xpac: Cannot create file \"" +
                                     (folder_ / "ro/game/data/menu.xml").string() + "\". " +
                                     reason + ".\n";
        return result.Status == 1 && result.Err == expected && result.Out.empty()
                   ? std::string("as expected")
                   : std::to_string(result.Status) + " " + result.Err + result.Out + " (wanted " +
                         expected + ")";
    });
    fs::permissions(folder_ / "ro", fs::perms::owner_all);
    EXPECT_EQ(report.Text, "as expected");
    EXPECT_FALSE(fs::exists(folder_ / "ro/game"));
}

// Fixture for what the program looks for in its own folder: the hash library and the list under
// Projects. Run takes the path of the copy, so the built program and the files around it play no
// part.
class CopiedCompanion : public Companion {
protected:
    // The program alone in a folder, so it finds only what the test puts beside it.
    std::string CopyProgram(bool withHashLibrary) {
        fs::copy_file(XPAC_PROGRAM, folder_ / "xpac");
        if (withHashLibrary) {
            fs::copy_file(GRITWHEEL_HASH_LIBRARY, folder_ / "libGritwheelLib.so");
        }
        return (folder_ / "xpac").string();
    }
};

// Status 3 is kept for a hash library that cannot be loaded, apart from 1 for failed work and 2
// for a wrong command line.
TEST_F(CopiedCompanion, MissingHashLibraryStopsWithStatus3) {
    const std::string program = CopyProgram(false);
    const ProcessResult result = Run({"hash", "x"}, program);
    EXPECT_EQ(result.Status, 3);
    // The beginning and the reason are searched for separately, because the text between them is
    // not fixed by the test.
    EXPECT_NE(result.Err.find("Cannot load the hash library \"" + folder_.string() +
                              "/libGritwheelLib.so\". "),
              std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find("No such file or directory"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
}

TEST_F(CopiedCompanion, MissingListIsReportedAndEveryEntryGoesUnknown) {
    const std::string program = CopyProgram(true);
    const std::string archive = WriteSampleArchive("a.xpac");
    const ProcessResult result = Run({"unpack", archive}, program);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "xpac: Cannot open file \"" + folder_.string() +
                              "/Projects/FileNames.list\". No such file or directory.\n");
    EXPECT_EQ(ReadFile(folder_ / "a/__Unknown" / Hex8(PathHashOf("data/menu.xml"))), "<menu/>");
    EXPECT_NE(result.Out.find("0 named, 4 unknown"), std::string::npos) << result.Out;
}

TEST_F(CopiedCompanion, UsesTheListBesideTheProgram) {
    const std::string program = CopyProgram(true);
    fs::create_directory(folder_ / "Projects");
    WriteFile(folder_ / "Projects/FileNames.list", "one\ntwo\nthree\n");
    EXPECT_EQ(Run({"names"}, program).Out, "Base Records: 3\n");
}

// Set-ups for the child, run just before the program starts.
ChildSetup ClosedStandardOutput() {
    // The set-up answers whether it worked. With descriptor 1 closed, the program's first write
    // fails as a bad file descriptor.
    return [] { return ::close(STDOUT_FILENO) == 0; };
}

ChildSetup FullStandardOutput() {
    return [] {
        // On Linux this device can be opened for writing, but each write to it fails with "No
        // space left on device", which stands in for a full disk. The spare descriptor is closed
        // once dup2 has put the device on standard output.
        const int full = ::open("/dev/full", O_WRONLY);
        return full >= 0 && ::dup2(full, STDOUT_FILENO) == STDOUT_FILENO && ::close(full) == 0;
    };
}

ChildSetup AddressSpaceLimit(std::uint64_t bytes) {
    // The limit is captured by value, since the lambda runs long after this function and its
    // parameter are gone.
    return [bytes] {
        gritwheel::testing::LimitAddressSpace(bytes);
        return true;
    };
}

ChildSetup FileSizeLimit(std::uint64_t bytes) {
    return [bytes] {
        gritwheel::testing::LimitFileSize(bytes);
        return true;
    };
}

// A bare root without /proc: an empty file system over it, in a mount namespace of the child's.
ChildSetup WithoutProc() {
    return [] {
        gritwheel::testing::EnterPrivateMountNamespace();
        gritwheel::testing::MountSmallFileSystem("/proc", 4096);
        return true;
    };
}

// An archive of `count` entries whose table is a hole: every entry is the unknown hash 0 with an
// empty range. The count's low byte must be 0x80 or above, so that it is read little-endian.
void WriteSparseArchive(const fs::path& path, std::uint32_t count) {
    gritwheel::XpacHeader header;
    header.ThirdWord = 1;
    header.EntryCount = count;
    // Only the header is really written; the rest of the length is a hole that reads as zeros.
    // With 3,000,000 entries the file is 24 + 60,000,000 bytes long and takes almost no room on
    // disk.
    gritwheel::testing::WriteSparseFile(path.string(),
                                        gritwheel::kXpacHeaderSize +
                                            std::uint64_t{count} * gritwheel::kXpacEntrySize,
                                        {{0, gritwheel::testing::RawArchive(header, {})}});
}

TEST_F(Companion, ExplicitListThatCannotBeReadEndsTheCommandBeforeAnyOutput) {
    const std::string archive = WriteSampleArchive("good.xpac");
    fs::create_directory(folder_ / "listdir");
    const std::string missing = "xpac: Cannot open file \"" + (folder_ / "missing.list").string() +
                                "\". No such file or directory.\n";
    const std::string isFolder =
        "xpac: Cannot open file \"" + (folder_ / "listdir").string() + "\". Is a directory.\n";
    struct Case {
        const char* Label;
        std::vector<std::string> Args;
        std::string Err;
    };
    const Case cases[] = {
        {"unpack, missing list", {"unpack", "--names", "missing.list", archive}, missing},
        {"unpack of two, list is a folder",
         {"unpack", "--quiet", "--names", "listdir", archive, archive},
         isFolder},
        {"list as a table", {"list", "--names", "missing.list", archive}, missing},
        {"list as json", {"list", "--format", "json", "--names", "missing.list", archive}, missing},
        {"names", {"names", "--names", "listdir"}, isFolder},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.Args);
        EXPECT_EQ(result.Status, 1) << c.Label;
        EXPECT_EQ(result.Out, "") << c.Label;
        EXPECT_EQ(result.Err, c.Err) << c.Label;
    }
    EXPECT_FALSE(fs::exists(folder_ / "good")) << "an archive was unpacked without its list";
}

struct OutputCase {
    const char* Label;
    std::vector<std::string> Args;
};

// GoogleTest finds this by the argument's type and prints the label for a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const OutputCase& output, std::ostream* out) {
    *out << output.Label;
}

class UnwritableOutputTest : public Companion, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(UnwritableOutputTest, IsAnErrorNamingStandardOutputAndTheReason) {
    WriteSampleArchive("good.xpac");
    const struct {
        ChildSetup Setup;
        std::string Err;
    } outputs[] = {
        {FullStandardOutput(), "xpac: Cannot write to standard output. No space left on device.\n"},
        {ClosedStandardOutput(), "xpac: Cannot write to standard output. Bad file descriptor.\n"},
    };
    for (const auto& output : outputs) {
        fs::remove_all(folder_ / "good");
        const ProcessResult result = RunSetUp(GetParam().Args, output.Setup);
        EXPECT_EQ(result.Status, 1) << result.Err;
        EXPECT_EQ(result.Err, output.Err);
    }
    if (GetParam().Args[0] == "unpack") {
        // The entries were written before the summary, and nothing else went into them.
        EXPECT_EQ(ReadFile(folder_ / "good/data/menu.xml"), "<menu/>");
        EXPECT_EQ(ReadFile(folder_ / "good/__Unknown/0000ABCD"), "secret");
    }
}

// The label becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores. Labels must also differ within the suite.
INSTANTIATE_TEST_SUITE_P(
    Output, UnwritableOutputTest,
    ::testing::Values(OutputCase{"ListTable", {"list", "--names", "names.list", "good.xpac"}},
                      OutputCase{"ListTsv", {"list", "--format", "tsv", "good.xpac"}},
                      OutputCase{"ListJson", {"list", "--format", "json", "good.xpac"}},
                      OutputCase{"Unpack", {"unpack", "--names", "names.list", "good.xpac"}},
                      OutputCase{"Hash", {"hash", "data/menu.xml"}},
                      OutputCase{"Names", {"names", "--names", "names.list"}},
                      OutputCase{"Help", {"--help"}}, OutputCase{"Version", {"--version"}}),
    [](const ::testing::TestParamInfo<OutputCase>& row) { return row.param.Label; });

TEST_F(Companion, ReaderThatStopsEarlyEndsTheListWithoutAnError) {
    WriteSparseArchive(folder_ / "many.xpac", 100000 + 0x80);
    bool firstPiece = true;
    // An ignored signal stays ignored across exec, so the child sets SIGPIPE back to its default
    // first. The callback returns false after the first piece, which stops the reading while rows
    // are still to come.
    const ProcessResult result = gritwheel::testing::RunProcessReadingOutput(
        XPAC_PROGRAM, {"list", "--format", "tsv", "many.xpac"}, folder_.string(),
        [] { return std::signal(SIGPIPE, SIG_DFL) != SIG_ERR; },
        [&](std::string_view piece) {
            EXPECT_TRUE(!firstPiece || piece.starts_with("name\toffset"));
            firstPiece = false;
            return false;
        });
    // Ended by the signal, as usual for a command whose reader goes away: no exit status of its
    // own and no message about standard output.
    EXPECT_EQ(result.Signal, SIGPIPE) << "status " << result.Status;
    EXPECT_EQ(result.Err, "");
}

// Archives named like options can be reached only behind a --, or with a path in front of the
// name. For hash only a leading -- is dropped, so a later one is hashed like other text.
TEST_F(Companion, DoubleDashEndsTheOptions) {
    WriteSampleArchive("--help");
    WriteSampleArchive("--version");
    struct Case {
        const char* Label;
        std::vector<std::string> Args;
        std::string Out;
    };
    // The second row takes its expected text from a run that names the same file as ./--version,
    // which does not look like an option. It is computed while the array is built, before the
    // loop.
    const Case cases[] = {
        {"unpack a file named --help",
         {"unpack", "--quiet", "--names", "names.list", "--", "--help"},
         "--help: 4 entries, 3 named, 1 unknown, 16 bytes written\n"
         "XPAC Archive Successfully Unpacked.\n"},
        {"list a file named --version",
         {"list", "--names", "names.list", "--format", "tsv", "--", "--version"},
         Run({"list", "--names", "names.list", "--format", "tsv", "./--version"}).Out},
        {"hash --x", {"hash", "--", "--x"}, Hex8(PathHashOf("--x")) + "\n"},
        {"hash --help", {"hash", "--", "--help"}, Hex8(PathHashOf("--help")) + "\n"},
        {"only a leading -- ends the options of hash",
         {"hash", "--", "a", "--", "b"},
         Hex8(PathHashOf("a")) + "\n" + Hex8(PathHashOf("--")) + "\n" + Hex8(PathHashOf("b")) +
             "\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.Args);
        EXPECT_EQ(result.Status, 0) << c.Label << ": " << result.Err;
        EXPECT_EQ(result.Out, c.Out) << c.Label;
    }
    // That row compares two outputs of the same program, which would also agree if both were
    // empty, so one name is looked for in it.
    EXPECT_NE(cases[1].Out.find("data/menu.xml\t"), std::string::npos) << cases[1].Out;
    EXPECT_EQ(ReadFile(folder_ / "--help_unpacked/data/menu.xml"), "<menu/>");
}

// Name is what the list holds, byte for byte, and Shown is how a listing has to print it.
struct HostileNameCase {
    const char* Label;
    std::string Name;
    std::string Shown;
};

void PrintTo(const HostileNameCase& name, std::ostream* out) {
    *out << name.Label;
}

class HostileListedNameTest : public Companion,
                              public ::testing::WithParamInterface<HostileNameCase> {};

// A tab or a control byte in a name could add a column or drive the terminal. The listing has to
// print it escaped, so both formats keep one row for the one entry.
TEST_P(HostileListedNameTest, TakesOneRowOfFiveColumnsAndCannotDriveTheTerminal) {
    const HostileNameCase& name = GetParam();
    WriteFile(folder_ / "names.list", name.Name + "\n");
    WriteFile(folder_ / "a.xpac", BuildArchive({{PathHashOf(name.Name), "x", 1, 0}}, false));
    const std::string hash = Hex8(PathHashOf(name.Name));

    const ProcessResult tsv = Run({"list", "--names", "names.list", "--format", "tsv", "a.xpac"});
    EXPECT_EQ(tsv.Status, 0) << tsv.Err;
    // The header and one record take 24 + 20 = 44 bytes, so the single byte of data starts at
    // 0x2C.
    EXPECT_EQ(tsv.Out, "name\toffset\tzsize\tsize\thash\n" + name.Shown + "\t0000002C\t1\t1\t" +
                           hash + "\n");

    const ProcessResult table = Run({"list", "--names", "names.list", "a.xpac"});
    EXPECT_EQ(table.Status, 0) << table.Err;
    EXPECT_EQ(table.Out, "Offset    ZSize      Size       Hash      Hash / FileName\n"
                         "0000002C  1          1          " +
                             hash + "  " + name.Shown + "\n");
}

// A backslash is doubled, so a name that really holds \x41 cannot be mistaken for an escaped byte.
// The literal with 7F is split because b is a hex digit and would be read into the escape. Bytes
// from 0x80 up pass unchanged, even FF, which is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileListedNameTest,
    ::testing::Values(HostileNameCase{"Tab", "a\tb", "a\\tb"},
                      HostileNameCase{"Backslash", "data\\x41.bin", "data\\\\x41.bin"},
                      HostileNameCase{"Escape", "\x1B]0;owned\x07 \x1B[2J",
                                      "\\x1B]0;owned\\x07 \\x1B[2J"},
                      HostileNameCase{"Delete",
                                      "a\x7F"
                                      "b",
                                      "a\\x7Fb"},
                      HostileNameCase{"ControlBytes", "\x01\x1F", "\\x01\\x1F"},
                      HostileNameCase{"HighBytesStay", "caf\xC3\xA9\xFF", "caf\xC3\xA9\xFF"}),
    [](const ::testing::TestParamInfo<HostileNameCase>& row) { return row.param.Label; });

TEST_F(Companion, JsonGivesTheBytesOfNamesThatAreNotUtf8) {
    const std::string valid = "A\xC3\x83";
    const std::string invalid = "A\xC3";
    WriteFile(folder_ / "names.list", valid + "\n" + invalid + "\n");
    WriteFile(
        folder_ / "a.xpac",
        BuildArchive({{PathHashOf(valid), "", 0, 0}, {PathHashOf(invalid), "", 0, 0}}, false));
    const ProcessResult json = Run({"list", "--names", "names.list", "--format", "json", "a.xpac"});
    EXPECT_EQ(json.Status, 0) << json.Err;
    EXPECT_EQ(json.Out, "[\n"
                        "  {\"name\": \"" +
                            valid +
                            "\", \"offset\": 64, \"zsize\": 0, "
                            "\"size\": 0, \"hash\": \"" +
                            Hex8(PathHashOf(valid)) +
                            "\"},\n"
                            "  {\"name\": \"A\\u00C3\", \"name_bytes\": \"41C3\", \"offset\": "
                            "64, \"zsize\": 0, \"size\": 0, \"hash\": \"" +
                            Hex8(PathHashOf(invalid)) +
                            "\"}\n"
                            "]\n");
}

TEST_F(Companion, StreamErrorsNameTheArchiveTheEntryAndTheReason) {
    WriteFile(folder_ / "names.list", "data/menu.xml\ndata/big.bin\nbad\x1B[2Jname\n");
    WriteFile(folder_ / "big.xpac",
              BuildArchive({{PathHashOf("data/menu.xml"), "<menu/>", 7, 0},
                            {PathHashOf("data/big.bin"), std::string(8192, 'b'), 8192, 0},
                            {PathHashOf("readme.txt"), "", 0, 0}},
                           false));
    const std::string short1 = BuildArchive({{PathHashOf("bad\x1B[2Jname"), "abc", 3, 0}}, false);
    WriteFile(folder_ / "short.xpac", short1.substr(0, short1.size() - 1));
    struct Case {
        const char* Label;
        std::string Archive;
        ChildSetup Setup;
        std::string Err;
    };
    const Case cases[] = {
        {"write error with the system's reason", "big.xpac", FileSizeLimit(4096),
         "xpac: big.xpac: entry 2 of 3 \"data/big.bin\": Stream write error (File too large).\n"},
        {"read past the end, with an escaped name",
         "short.xpac",
         {},
         "xpac: short.xpac: entry 1 of 1 \"bad\\x1B[2Jname\": Stream read error (the archive is "
         "too "
         "short for the entry's range).\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult result =
            RunSetUp({"unpack", "--quiet", "--names", "names.list", c.Archive}, c.Setup);
        EXPECT_EQ(result.Status, 1) << c.Label;
        EXPECT_EQ(result.Err, c.Err) << c.Label;
        EXPECT_EQ(result.Out, "") << c.Label;
    }
    EXPECT_EQ(ReadFile(folder_ / "big/data/menu.xml"), "<menu/>");
    EXPECT_FALSE(fs::exists(folder_ / "big/data/big.bin"));
}

TEST_F(Companion, WithoutProcTheProgramSaysWhyAndEnds) {
    if (!gritwheel::testing::ChildCanMount()) {
        GTEST_SKIP() << "hiding /proc needs a mount namespace, which this run may not make";
    }
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the sanitizers' runtime reads /proc itself";
    }
    const std::string archive = WriteSampleArchive("good.xpac");
    const std::string noLibrary =
        "xpac: Cannot load the hash library. Cannot find the program's own "
        "folder. No such file or directory.\n";
    struct Case {
        const char* Label;
        std::vector<std::string> Args;
        int Status;
        std::string Out;
        std::string Err;
    };
    const Case cases[] = {
        {"hash", {"hash", "x"}, 3, "", noLibrary},
        {"unpack with a list of its own",
         {"unpack", "--names", "names.list", archive},
         3,
         "",
         noLibrary},
        {"version", {"--version"}, 0, std::string("xpac ") + gritwheel::kVersionText + "\n", ""},
    };
    for (const Case& c : cases) {
        const ProcessResult result = RunSetUp(c.Args, WithoutProc());
        EXPECT_EQ(result.Signal, 0) << c.Label;
        EXPECT_EQ(result.Status, c.Status) << c.Label;
        EXPECT_EQ(result.Out, c.Out) << c.Label;
        EXPECT_EQ(result.Err, c.Err) << c.Label;
    }
    EXPECT_FALSE(fs::exists(folder_ / "good"));
}

TEST_F(Companion, AllocationFailureIsReportedWithStatus1) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "an address space limit cannot hold a program built with AddressSanitizer";
    }
    const std::string archive = WriteSampleArchive("good.xpac");
    // Read whole, this list needs more memory than the limit leaves.
    gritwheel::testing::WriteSparseFile((folder_ / "huge.list").string(), std::uint64_t{1} << 30,
                                        {{0, "first\n"}});
    const std::vector<std::string> commands[] = {
        {"names", "--names", "huge.list"},
        {"unpack", "--names", "huge.list", archive},
        {"list", "--format", "json", "--names", "huge.list", archive},
    };
    for (const std::vector<std::string>& args : commands) {
        const ProcessResult result = RunSetUp(args, AddressSpaceLimit(std::uint64_t{256} << 20));
        EXPECT_EQ(result.Signal, 0) << args[0];
        EXPECT_EQ(result.Status, 1) << args[0];
        EXPECT_EQ(result.Err, "xpac: Out of memory.\n") << args[0];
        EXPECT_EQ(result.Out, "") << args[0];
    }
    EXPECT_FALSE(fs::exists(folder_ / "good"));
}

// What the two tests below need to know of a format to judge its output without parsing it.
// FrameLines counts the heading line for the table and tsv, and the two brackets for JSON.
struct StreamedFormat {
    const char* Label;
    std::string Format;
    std::string Opening;    // what comes before the first row
    std::size_t FrameLines; // the lines that are not rows
    std::string Closing;    // what comes after the last row's text
    std::string SparseRow;  // the last row of a sparse archive, without its line end
};

void PrintTo(const StreamedFormat& format, std::ostream* out) {
    *out << format.Label;
}

class ListedRowsTest : public Companion, public ::testing::WithParamInterface<StreamedFormat> {};

// The output may not be gathered before it is printed. In tsv a row takes 41 bytes, so 3,000,000
// rows make 123,000,000 bytes, well over the limit of 64 MiB (67,108,864).
TEST_P(ListedRowsTest, StreamInBoundedMemoryWhateverTheCount) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "an address space limit cannot hold a program built with AddressSanitizer";
    }
    const StreamedFormat& format = GetParam();
    constexpr std::uint32_t kEntries = 3'000'000; // low byte 0xC0: read little-endian
    WriteSparseArchive(folder_ / "many.xpac", kEntries);
    // Names nothing, so each entry is listed under __Unknown, and as the records are all zeros the
    // rows are all alike.
    WriteFile(folder_ / "empty.list", "");
    std::uint64_t lines = 0;
    std::string head;
    std::string tail;
    constexpr std::size_t kTailSize = 256;
    const ProcessResult result = gritwheel::testing::RunProcessReadingOutput(
        XPAC_PROGRAM, {"list", "--names", "empty.list", "--format", format.Format, "many.xpac"},
        folder_.string(), AddressSpaceLimit(std::uint64_t{64} << 20), [&](std::string_view piece) {
            lines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
            // The test keeps only the two ends of the output as well. Pieces can be of any size,
            // so up to 256 characters of each are added until the head is long enough for the
            // opening text.
            if (head.size() < 256) {
                head += piece.substr(0, 256);
            }
            tail += piece;
            // Keeps the last 256 characters. With 300 held, 44 are erased; with 100, the smaller
            // of the two sizes is 100 and nothing is erased. Subtracting 256 directly would wrap
            // around for a short tail.
            tail.erase(0, tail.size() - std::min(tail.size(), kTailSize));
            return true;
        });
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    // Each row ends one line, so the table and tsv give 3,000,001 lines. JSON gives 3,000,002: its
    // last row has no comma but still a line end before the bracket.
    EXPECT_EQ(lines, kEntries + format.FrameLines);
    EXPECT_TRUE(head.starts_with(format.Opening)) << head;
    EXPECT_TRUE(tail.ends_with(format.SparseRow + format.Closing)) << tail;
}

TEST_P(ListedRowsTest, RowsBeforeAnErrorStayPrintedThenTheError) {
    const StreamedFormat& format = GetParam();
    const std::string archive = WriteSampleArchive("whole.xpac");
    const ProcessResult whole =
        Run({"list", "--names", "names.list", "--format", format.Format, archive});
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    // Cut inside the third entry's record: two rows, then the table ends.
    WriteFile(folder_ / "cut.xpac", ReadFile(folder_ / archive).substr(0, 24 + 2 * 20 + 7));
    const ProcessResult cut =
        Run({"list", "--names", "names.list", "--format", format.Format, "cut.xpac"});
    EXPECT_EQ(cut.Status, 1);
    EXPECT_EQ(cut.Err, "xpac: The archive \"" + (folder_ / "cut.xpac").string() +
                           "\" ends inside its entry table, at entry 3 of 4.\n");
    // The opening line and the first two rows of the whole archive's output.
    std::size_t secondRowEnd = 0;
    for (int line = 0; line < 3; ++line) {
        secondRowEnd = whole.Out.find('\n', secondRowEnd) + 1;
    }
    std::string rows = whole.Out.substr(0, secondRowEnd - 1);
    if (rows.ends_with(',')) {
        rows.pop_back();
    }
    EXPECT_EQ(cut.Out, rows + format.Closing);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ListedRowsTest,
    ::testing::Values(
        StreamedFormat{"Table", "table",
                       "Offset    ZSize      Size       Hash      Hash / FileName\n", 1, "\n",
                       "00000000  0          0          00000000  __Unknown/00000000"},
        StreamedFormat{"Tsv", "tsv", "name\toffset\tzsize\tsize\thash\n", 1, "\n",
                       "__Unknown/00000000\t00000000\t0\t0\t00000000"},
        StreamedFormat{"Json", "json", "[\n  {\"name\": ", 2, "\n]\n",
                       "  {\"name\": \"__Unknown/00000000\", \"offset\": 0, "
                       "\"zsize\": 0, \"size\": 0, \"hash\": \"00000000\"}"}),
    [](const ::testing::TestParamInfo<StreamedFormat>& row) { return row.param.Label; });

} // namespace
