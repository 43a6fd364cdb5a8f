// The companion's command line as users of tar, cmp and getopt expect it.
#include "CompanionFolder.h"
#include "support/CoreFixture.h"
#include "tools/ArchiveBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::WriteFile;
using gritwheel::testing::standin::PathHashOf;
namespace fs = std::filesystem;

class Conventions : public gritwheel::testing::CompanionFolder {
protected:
    void SetUp() override {
        WriteFile(folder_ / "names.list", "a.txt\n");
        WriteFile(folder_ / "good.xpac", BuildArchive({{PathHashOf("a.txt"), "x", 1, 0}}, false));
        WriteFile(folder_ / "other.xpac",
                  BuildArchive({{PathHashOf("a.txt"), "y", 1, 0}, {7, "zz", 2, 0}}, false));
        WriteFile(folder_ / "bad.xpac", std::string(24, '\x01'));
    }
};

// Each line of `text`, for the checks of standard error's lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Conventions, AnUnknownDashedTextIsAUsageErrorBeforeAnythingIsRead) {
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    const Case cases[] = {
        {{"unpack", "-q", "good.xpac"},
         "xpac: \"unpack\" takes no option -q (did you mean --quiet?)\n"
         "xpac: Try \"xpac --help\".\n"},
        {{"unpack", "good.xpac", "--jbos", "2"},
         "xpac: \"unpack\" takes no option --jbos (did you mean --jobs?)\n"
         "xpac: Try \"xpac --help\".\n"},
        {{"list", "-x", "good.xpac"},
         "xpac: \"list\" takes no option -x (did you mean --exclude?)\n"
         "xpac: Try \"xpac --help\".\n"},
        {{"unpack", "--quiet=yes", "good.xpac"},
         "xpac: --quiet takes no value\nxpac: Try \"xpac --help\".\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.Args);
        EXPECT_EQ(result.Status, 2) << c.Err;
        EXPECT_EQ(result.Err, c.Err);
        EXPECT_EQ(result.Out, "");
        EXPECT_FALSE(fs::exists(folder_ / "good")) << c.Err;
    }
}

TEST_F(Conventions, ValuesAfterAnEqualsSignAndDashedArchivesAfterTheEnd) {
    fs::copy_file(folder_ / "good.xpac", folder_ / "-q.xpac");
    const ProcessResult result =
        Run({"unpack", "--jobs=2", "--names=names.list", "--quiet", "--", "-q.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(fs::is_regular_file(folder_ / "-q/a.txt"));
}

TEST_F(Conventions, ShortHelpIsHelpAndACommandsHelpTellsItAlone) {
    const ProcessResult full = Run({"--help"});
    ASSERT_EQ(full.Status, 0);
    EXPECT_EQ(Run({"-h"}).Out, full.Out);
    const ProcessResult list = Run({"list", "-h", "good.xpac"});
    EXPECT_EQ(list.Status, 0) << list.Err;
    EXPECT_EQ(list.Out, Run({"list", "--help"}).Out);
    EXPECT_EQ(list.Out, Run({"help", "list"}).Out);
    EXPECT_EQ(list.Out.rfind("Usage: xpac list [--names FILE] ", 0), 0u) << list.Out;
    EXPECT_NE(list.Out.find("\n  --digest "), std::string::npos) << list.Out;
    EXPECT_EQ(list.Out.find("--jobs"), std::string::npos) << list.Out;
    EXPECT_EQ(list.Out.find("\n  unpack "), std::string::npos) << list.Out;
    EXPECT_LT(list.Out.size(), full.Out.size() / 2);
    EXPECT_FALSE(fs::exists(folder_ / "-h"));
}

TEST_F(Conventions, EveryLineOnStandardErrorStartsWithTheProgramsName) {
    const std::vector<std::vector<std::string>> runs = {
        {"frobnicate"},
        {"unpack", "missing.xpac"},
        {"unpack", "--quiet", "bad.xpac", "good.xpac"},
        {"list", "--names", "names.list", "--only", "b*", "good.xpac"},
        {"list", "--names", "gone.list", "good.xpac"},
        {"diff", "--names", "names.list", "--format", "tsv", "good.xpac", "other.xpac"},
        {"discover", "--names", "names.list", "--format", "tsv", "--quiet", "other.xpac"},
    };
    for (const std::vector<std::string>& args : runs) {
        const ProcessResult result = Run(args);
        const std::vector<std::string> lines = LinesOf(result.Err);
        EXPECT_FALSE(lines.empty()) << args[0];
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("xpac: ", 0), 0u) << ::testing::PrintToString(args) << "\n"
                                                   << result.Err;
        }
        EXPECT_TRUE(result.Err.ends_with("\n")) << result.Err;
    }
}

TEST_F(Conventions, OfSeveralArchivesTheLastLineCountsTheFailures) {
    const ProcessResult result =
        Run({"unpack", "--quiet", "--names", "names.list", "bad.xpac", "good.xpac", "gone.xpac"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "good.xpac: 1 entry, 1 named, 0 unknown, 1 byte written\n"
                          "XPAC Archive Successfully Unpacked.\n");
    const std::vector<std::string> lines = LinesOf(result.Err);
    ASSERT_EQ(lines.size(), 3u) << result.Err;
    EXPECT_EQ(lines[0], "xpac: bad.xpac: Invalid XPAC archive!");
    EXPECT_EQ(lines[1].rfind("xpac: Cannot open file \"", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "xpac: 2 of 3 archives failed");

    // One archive tells its own failure alone, and all that succeed tell none.
    EXPECT_EQ(Run({"unpack", "--quiet", "bad.xpac"}).Err,
              "xpac: bad.xpac: Invalid XPAC archive!\n");
    const ProcessResult both =
        Run({"unpack", "--quiet", "--names", "names.list", "good.xpac", "other.xpac"});
    EXPECT_EQ(both.Status, 0);
    EXPECT_EQ(both.Err, "");
    EXPECT_EQ(both.Out, "good.xpac: 1 entry, 1 named, 0 unknown, 1 byte written\n"
                        "XPAC Archive Successfully Unpacked.\n"
                        "other.xpac: 2 entries, 1 named, 1 unknown, 3 bytes written\n"
                        "XPAC Archive Successfully Unpacked.\n");
}

TEST_F(Conventions, ListPrintsNothingBeforeTheArchiveIsOpenedAndChecked) {
    WriteFile(folder_ / "short.xpac", "XP");
    for (const char* format : {"table", "tsv", "json"}) {
        for (const char* archive : {"missing.xpac", "short.xpac", "bad.xpac"}) {
            const ProcessResult result =
                Run({"list", "--names", "names.list", "--format", format, archive});
            EXPECT_EQ(result.Status, 1) << format << " " << archive;
            EXPECT_EQ(result.Out, "") << format << " " << archive;
            EXPECT_NE(result.Err, "") << format << " " << archive;
        }
    }
    const ProcessResult selected =
        Run({"list", "--names", "names.list", "--changed-since", "missing.xpac", "good.xpac"});
    EXPECT_EQ(selected.Status, 1);
    EXPECT_EQ(selected.Out, "");
}

TEST_F(Conventions, CountsAgreeWithTheirNouns) {
    const ProcessResult one =
        Run({"list", "--names", "names.list", "--exclude", "**", "--format", "tsv", "good.xpac"});
    EXPECT_EQ(one.Err, "xpac: 1 entry not selected\n");
    const ProcessResult selected =
        Run({"unpack", "--quiet", "--names", "names.list", "--only", "a.txt", "other.xpac"});
    EXPECT_EQ(selected.Out, "other.xpac: 1 entry, 1 named, 0 unknown, 1 byte written, "
                            "1 not selected\nXPAC Archive Successfully Unpacked.\n")
        << selected.Err;
    WriteFile(folder_ / "grown.xpac",
              BuildArchive({{PathHashOf("a.txt"), "x", 1, 0}, {7, "z", 1, 0}}, false));
    const ProcessResult diff = Run({"diff", "--names", "names.list", "good.xpac", "grown.xpac"});
    EXPECT_EQ(diff.Status, 1) << diff.Err;
    EXPECT_TRUE(diff.Out.ends_with(
        "\n1 added, 0 removed, 0 changed, 1 same; 1 byte added, 0 removed, 0 changed\n"))
        << diff.Out;
}

#ifndef _WIN32
// What a pipe gives, as `cat names.list | xpac ...` does.
gritwheel::testing::ChildSetup StandardInputOf(const std::string& text) {
    return [text] {
        int ends[2];
        if (pipe(ends) != 0 ||
            write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return false;
        }
        close(ends[1]);
        return dup2(ends[0], 0) == 0;
    };
}

TEST_F(Conventions, ADashReadsAListFromStandardInput) {
    const ProcessResult names = RunSetUp({"names", "--names", "-"}, StandardInputOf("a\nb\nc\n"));
    EXPECT_EQ(names.Status, 0) << names.Err;
    EXPECT_EQ(names.Out, "Base Records: 3\n");

    const ProcessResult listed = RunSetUp({"list", "--names", "-", "--format", "tsv", "good.xpac"},
                                          StandardInputOf("a.txt\n"));
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_NE(listed.Out.find("\na.txt\t"), std::string::npos) << listed.Out;

    WriteFile(folder_ / "mine.list", "a.txt\n");
    const ProcessResult merged = RunSetUp({"names", "--names", "mine.list", "--merge", "-"},
                                          StandardInputOf("b.txt\na.txt\n"));
    EXPECT_EQ(merged.Status, 0) << merged.Err;
    EXPECT_EQ(gritwheel::testing::ReadFile(folder_ / "mine.list"), "a.txt\nb.txt\n");

    // Standard input is read once.
    const ProcessResult twice = Run({"names", "--names", "-", "--merge", "-"});
    EXPECT_EQ(twice.Status, 2);
    EXPECT_EQ(twice.Err.rfind("xpac: \"-\" (standard input) is given for two lists\n", 0), 0u)
        << twice.Err;

    // An archive is read at offsets: from a pipe it is refused, with the reason.
    const ProcessResult archive =
        RunSetUp({"list", "--names", "names.list", "/dev/stdin"}, StandardInputOf("XPAC"));
    EXPECT_EQ(archive.Status, 1);
    EXPECT_EQ(archive.Out, "");
    EXPECT_EQ(archive.Err, "xpac: Cannot open file \"/dev/stdin\". Not a regular file.\n");
}
#endif

} // namespace
