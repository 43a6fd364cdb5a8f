// The companion run as a real process on real files.
#include "ProcessRun.h"
#include "core/CoreFixture.h"
#include "xpac/ArchiveBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using gritwheel::BuildArchive;
using gritwheel::BuiltEntry;
using gritwheel::testing::ProcessResult;
namespace fs = std::filesystem;

// The stand-in routine's algorithm, written out independently of the library.
std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : text) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

std::uint32_t PathHashOf(const std::string& path) {
    return Fnv1a(".\\" + path);
}

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Companion : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xpac-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    ProcessResult Run(const std::vector<std::string>& args,
                      const std::string& program = XPAC_PROGRAM) {
        return gritwheel::testing::RunProcess(program, args, folder_.string());
    }

    // Three named entries, one of them in a nested folder, and one the list does not know.
    std::string WriteSampleArchive(const std::string& name, bool bigEndian = false) {
        WriteFile(folder_ / "names.list", "data/menu.xml\r\ndata/cars/car.dds\nreadme.txt");
        WriteFile(folder_ / name, BuildArchive({{PathHashOf("data/menu.xml"), "<menu/>", 7, 0},
                                                {PathHashOf("data/cars/car.dds"), "DDS", 99, 0},
                                                {PathHashOf("readme.txt"), "", 0, 0},
                                                {0x0000ABCD, "secret", 6, 0}},
                                               bigEndian));
        return name;
    }

    fs::path folder_;
};

TEST_F(Companion, UnpacksArchiveIntoFolderNamedAfterIt) {
    const ProcessResult result =
        Run({"unpack", "--names", "names.list", WriteSampleArchive("cars.v2.xpac")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, "cars.v2.xpac: 4 entries, 3 named, 1 unknown, 16 bytes written\n"
                          "XPAC Archive Successfully Unpacked.\n");
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(ReadFile(folder_ / "cars/data/menu.xml"), "<menu/>");
    EXPECT_EQ(ReadFile(folder_ / "cars/data/cars/car.dds"), "DDS");
    EXPECT_TRUE(fs::is_regular_file(folder_ / "cars/readme.txt"));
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
    EXPECT_NE(json.Out.find("{\"name\": \"data/menu.xml\", \"offset\": \"00000068\", \"zsize\": "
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
    EXPECT_EQ(result.Out, Hex8(PathHashOf("data/menu.xml")) + "\n\n" +
                              Hex8(PathHashOf(" padded ")) + "\n" + Hex8(PathHashOf("--quiet")) +
                              "\n");
}

TEST_F(Companion, NamesCountsEveryLineAndFindsCollisions) {
    // These two paths share a hash under the stand-in routine.
    ASSERT_EQ(PathHashOf("data/c332789.bin"), PathHashOf("data/c529192.bin"));
    WriteFile(folder_ / "names.list", "data/c332789.bin\nother.txt\ndata/c529192.bin\nlast.txt");
    const ProcessResult plain = Run({"names", "--names", "names.list"});
    EXPECT_EQ(plain.Out, "Base Records: 4\n");
    const ProcessResult collisions = Run({"names", "--names", "names.list", "--collisions"});
    ASSERT_EQ(collisions.Status, 0) << collisions.Err;
    EXPECT_EQ(collisions.Out, "Base Records: 4\n" + Hex8(PathHashOf("data/c332789.bin")) +
                                  "\tdata/c332789.bin\tdata/c529192.bin\n");
}

TEST_F(Companion, VersionAndHelp) {
    EXPECT_EQ(Run({"--version"}).Out, "xpac v0.0.1a [r3]\n");
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("unpack [--names FILE] [--quiet] ARCHIVE..."), std::string::npos);
}

struct FailureCase {
    const char* Label;
    std::vector<std::string> Args;
    int Status;
    std::string ErrorText; // expected within standard error; "" expects none
};

TEST_F(Companion, ExitStatusesAndErrorTexts) {
    WriteSampleArchive("good.xpac");
    WriteFile(folder_ / "rejected.xpac",
              std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + std::string(16, '\0'));
    std::string truncated = BuildArchive({{1, "", 0, 0}, {2, "def", 3, 0}}, false);
    WriteFile(folder_ / "truncated.xpac", truncated.substr(0, 24 + 30));
    std::string pastEnd = BuildArchive({{1, "abc", 3, 0}}, false);
    WriteFile(folder_ / "pastend.xpac", pastEnd.substr(0, pastEnd.size() - 1));
    const std::string here = folder_.string() + "/";
    const FailureCase cases[] = {
        {"no command", {}, 2, "xpac: no command given"},
        {"unknown command", {"frobnicate"}, 2, "unknown command"},
        {"list needs an archive", {"list"}, 2, "wrong number of arguments"},
        {"option of another command", {"unpack", "--format", "tsv", "good.xpac"}, 2, "--format"},
        {"unknown format", {"list", "--format", "xml", "good.xpac"}, 2, "unknown format"},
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
        {"range past the end", {"unpack", "pastend.xpac"}, 1, "Stream read error.\n"},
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
        EXPECT_EQ(result.Out.find("Successfully") != std::string::npos,
                  failure.Label == std::string("later archives still tried"))
            << failure.Label << ": " << result.Out;
    }
    EXPECT_TRUE(fs::is_regular_file(folder_ / "good/data/menu.xml"));
    EXPECT_FALSE(fs::exists(folder_ / "rejected")) << "a rejected archive made its folder";
    EXPECT_TRUE(fs::is_regular_file(folder_ / "truncated/__Unknown/00000001"));
    EXPECT_FALSE(fs::exists(folder_ / "truncated/__Unknown/00000002"))
        << "an entry was unpacked from beyond the end of the table";
    EXPECT_FALSE(fs::exists(folder_ / "pastend/__Unknown/00000001"))
        << "a range past the end left a file";
}

TEST_F(Companion, EveryCutOfAnArchiveFailsWithoutTheSuccessLine) {
    WriteSampleArchive("whole.xpac");
    const std::string whole = ReadFile(folder_ / "whole.xpac");
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        WriteFile(folder_ / "cut.xpac", whole.substr(0, cut));
        fs::remove_all(folder_ / "cut");
        const ProcessResult result =
            Run({"unpack", "--quiet", "--names", "names.list", "cut.xpac"});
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
    EXPECT_EQ(folderList.Err,
              "Cannot open file \"" + (folder_ / "listdir").string() + "\". Is a directory.\n");
    EXPECT_EQ(folderList.Status, 0) << "an unreadable list leaves the base empty, as at start-up";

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
        const std::string expected = "Cannot create file \"" +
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

TEST_F(CopiedCompanion, MissingHashLibraryStopsWithStatus3) {
    const std::string program = CopyProgram(false);
    const ProcessResult result = Run({"hash", "x"}, program);
    EXPECT_EQ(result.Status, 3);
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
    EXPECT_EQ(result.Err, "Cannot open file \"" + folder_.string() +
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

} // namespace
