// xpac diff and list --digest, run as the program.
#include "CompanionFolder.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif
#include "support/FileContents.h"
#include "support/ProcessRun.h"
#include "support/RawArchive.h"
#include "support/Sanitizers.h"
#include "support/TempFolder.h"
#include "tools/ArchiveBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::ChildSetup;
using gritwheel::testing::ProcessResult;
using gritwheel::testing::WriteFile;
using gritwheel::testing::standin::Hex8;
using gritwheel::testing::standin::PathHashOf;
namespace fs = std::filesystem;

class DiffCommand : public gritwheel::testing::CompanionFolder {
protected:
    void SetUp() override {
        // The list holds names for three of the five hashes used below. 0000ABCD and 00001234 stay
        // unnamed on purpose, so their rows must show __Unknown/ and the eight hex digits. The tab
        // inside the second name makes each format show how it escapes one.
        WriteFile(folder_ / "names.list", "a.txt\nb\tc.txt\ndata/d.bin\n");
        // old: a, b<TAB>c, d, unknown; new: a same (moved), b<TAB>c changed at the same size,
        // d gone, the unknown grown, e new.
        WriteFile(folder_ / "old.xpac", BuildArchive({{PathHashOf("a.txt"), "AAA", 3, 0},
                                                      {PathHashOf("b\tc.txt"), "BB", 2, 0},
                                                      {PathHashOf("data/d.bin"), "D", 1, 0},
                                                      {0x0000ABCD, "u", 1, 0}},
                                                     false));
        // Both archives hold four entries, so their data starts at the same offset, 68 hex, and
        // runs on in entry order. Here BX lies at 68, AAA at 6A, uu at 6D and new at 6F; in the
        // old one AAA is at 68, BB at 6B, D at 6D and u at 6E.
        WriteFile(folder_ / "new.xpac", BuildArchive({{PathHashOf("b\tc.txt"), "BX", 2, 0},
                                                      {PathHashOf("a.txt"), "AAA", 3, 0},
                                                      {0x0000ABCD, "uu", 2, 0},
                                                      {0x00001234, "new", 3, 0}},
                                                     true));
    }
};

#ifndef _WIN32
// A name with a tab, which every format must escape, cannot be a Windows file name: unpack, and
// so diff, names it by its hash under __Unknown/ there.
TEST_F(DiffCommand, RowsInEachFormat) {
    const std::string a = Hex8(PathHashOf("a.txt"));
    const std::string b = Hex8(PathHashOf("b\tc.txt"));
    const std::string d = Hex8(PathHashOf("data/d.bin"));
    const std::string summary =
        "1 added, 1 removed, 2 changed, 1 same; 3 bytes added, 1 removed, 4 changed\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Out;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {{},
         "Status   Hash      Old off   Old size   New off   New size   FileName\n"
         "added    00001234  -         -          0000006F  3          __Unknown/00001234\n"
         "changed  0000ABCD  0000006E  1          0000006D  2          __Unknown/0000ABCD\n"
         "changed  " +
             b +
             "  0000006B  2          00000068  2          b\\tc.txt\n"
             "removed  " +
             d + "  0000006D  1          -         -          data/d.bin\n" + summary,
         ""},
        {{"--all", "--format", "tsv"},
         "status\thash\tname\told_offset\told_size\tnew_offset\tnew_size\n"
         "added\t00001234\t__Unknown/00001234\t\t\t0000006F\t3\n"
         "changed\t0000ABCD\t__Unknown/0000ABCD\t0000006E\t1\t0000006D\t2\n"
         "same\t" +
             a +
             "\ta.txt\t00000068\t3\t0000006A\t3\n"
             "changed\t" +
             b +
             "\tb\\tc.txt\t0000006B\t2\t00000068\t2\n"
             "removed\t" +
             d + "\tdata/d.bin\t0000006D\t1\t\t\n",
         "xpac: " + summary},
        {{"--format", "json"},
         "[\n"
         "  {\"status\": \"added\", \"hash\": \"00001234\", \"name\": \"__Unknown/00001234\", "
         "\"old\": null, \"new\": {\"offset\": 111, \"size\": 3}},\n"
         "  {\"status\": \"changed\", \"hash\": \"0000ABCD\", \"name\": \"__Unknown/0000ABCD\", "
         "\"old\": {\"offset\": 110, \"size\": 1}, \"new\": {\"offset\": 109, "
         "\"size\": 2}},\n"
         "  {\"status\": \"changed\", \"hash\": \"" +
             b +
             "\", \"name\": \"b\\u0009c.txt\", "
             "\"old\": {\"offset\": 107, \"size\": 2}, \"new\": {\"offset\": "
             "104, "
             "\"size\": 2}},\n"
             "  {\"status\": \"removed\", \"hash\": \"" +
             d +
             "\", \"name\": \"data/d.bin\", "
             "\"old\": {\"offset\": 109, \"size\": 1}, \"new\": null}\n"
             "]\n",
         "xpac: " + summary},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff", "--names", "names.list"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.insert(args.end(), {"old.xpac", "new.xpac"});
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.Status, 1) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }
}
#endif

// A JSON listing with digests can stand in for the old archive, since it keeps what diff compares
// and prints. The listing is JSON in each pass; only the format of diff's own output varies.
TEST_F(DiffCommand, SavedListingGivesTheSameOutput) {
    for (const char* format : {"table", "tsv", "json"}) {
        SCOPED_TRACE(format);
        const ProcessResult listing =
            Run({"list", "--names", "names.list", "--format", "json", "--digest", "old.xpac"});
        ASSERT_EQ(listing.Status, 0) << listing.Err;
        WriteFile(folder_ / "old.json", listing.Out);
        const ProcessResult fromArchive = Run(
            {"diff", "--names", "names.list", "--all", "--format", format, "old.xpac", "new.xpac"});
        const ProcessResult fromListing = Run(
            {"diff", "--names", "names.list", "--all", "--format", format, "old.json", "new.xpac"});
        EXPECT_EQ(fromListing.Status, 1) << fromListing.Err;
        // Because of --all, the unchanged row is compared too, and the check of standard error
        // below covers the summary that tsv and json write there.
        EXPECT_EQ(fromListing.Out, fromArchive.Out);
        EXPECT_EQ(fromListing.Err, fromArchive.Err);
    }
}

TEST_F(DiffCommand, ExitStatuses) {
    WriteFile(folder_ / "rejected.xpac", std::string(24, '\x01'));
    WriteFile(folder_ / "plain.json", "[{\"name\": \"a.txt\"}]");
    struct Case {
        const char* What;
        std::vector<std::string> Args;
        int Status;
        std::string ErrStart;
    };
    const std::vector<Case> cases = {
        {"the same", {"old.xpac", "old.xpac"}, 0, ""},
        {"different", {"old.xpac", "new.xpac"}, 1, ""},
        {"one operand", {"old.xpac"}, 2, "xpac: "},
        {"three operands", {"old.xpac", "new.xpac", "old.xpac"}, 2, "xpac: "},
        // As cmp's and diff's: trouble is 2, apart from the differences' 1.
        {"rejected",
         {"rejected.xpac", "new.xpac"},
         2,
         "xpac: rejected.xpac: Invalid XPAC archive!"},
        {"missing", {"old.xpac", "gone.xpac"}, 2, "xpac: Cannot open file"},
        {"a list that cannot be read",
         {"--names", "gone.list", "old.xpac", "new.xpac"},
         2,
         "xpac: Cannot open file"},
        {"unknown option", {"--bogus", "old.xpac", "new.xpac"}, 2, "xpac: \"diff\" takes no"},
        {"listing without digests",
         {"plain.json", "new.xpac"},
         2,
         "xpac: \"plain.json\" is not a saved listing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> args = {"diff", "--names", "names.list"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.Status, c.Status) << result.Err;
        EXPECT_EQ(result.Err.substr(0, c.ErrStart.size()), c.ErrStart) << result.Err;
    }
}

// The digest follows the bytes, not where they lie.
TEST_F(DiffCommand, DigestFollowsTheBytes) {
    // Entries 1 and 3 hold equal bytes at different offsets, with entry 2 between them; entry 4 is
    // empty.
    WriteFile(
        folder_ / "d.xpac",
        BuildArchive({{1, "same", 4, 0}, {2, "other", 5, 0}, {3, "same", 4, 0}, {4, "", 0, 0}},
                     false));
    const ProcessResult result =
        Run({"list", "--names", "names.list", "--format", "tsv", "--digest", "d.xpac"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> digests;
    std::size_t start = result.Out.find('\n') + 1;
    EXPECT_EQ(result.Out.substr(0, start), "name\toffset\tzsize\tsize\thash\tdigest\n");
    while (start < result.Out.size()) {
        const std::size_t end = result.Out.find('\n', start);
        const std::string line = result.Out.substr(start, end - start);
        // The digest is the last column, so the text after the last tab is enough and the other
        // columns need no parsing.
        digests.push_back(line.substr(line.rfind('\t') + 1));
        start = end + 1;
    }
    // The checks below index up to 3, so a wrong count has to end the test here.
    ASSERT_EQ(digests.size(), 4u);
    EXPECT_EQ(digests[0], digests[2]);
    EXPECT_NE(digests[0], digests[1]);
    EXPECT_NE(digests[0], digests[3]);
    for (const std::string& digest : digests) {
        // Sixteen upper-case hex digits, for the empty entry as well.
        EXPECT_EQ(digest.size(), 16u) << digest;
        EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digest;
    }
}

// An entry whose range runs past the end of its archive is named with its archive and the
// reason, whether two archives are compared, a listing and an archive, or digests listed.
TEST_F(DiffCommand, StreamErrorsNameTheArchiveTheEntryAndTheReason) {
    const std::string whole = BuildArchive({{PathHashOf("a.txt"), "AAA", 3, 0}}, false);
    WriteFile(folder_ / "one.xpac", whole);
    WriteFile(folder_ / "short.xpac", whole.substr(0, whole.size() - 1));
    const ProcessResult listing =
        Run({"list", "--names", "names.list", "--format", "json", "--digest", "one.xpac"});
    ASSERT_EQ(listing.Status, 0) << listing.Err;
    WriteFile(folder_ / "one.json", listing.Out);
    const std::string tooShort = ": entry 1 of 1 \"a.txt\": Stream read error (the archive is too "
                                 "short for the entry's range).\n";
    struct Case {
        const char* What;
        std::vector<std::string> Args;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {"the new archive short", {"diff", "one.xpac", "short.xpac"}, "short.xpac" + tooShort},
        {"the old archive short", {"diff", "short.xpac", "one.xpac"}, "short.xpac" + tooShort},
        {"against a listing", {"diff", "one.json", "short.xpac"}, "short.xpac" + tooShort},
        {"a selection",
         {"list", "--changed-since", "one.xpac", "short.xpac"},
         "short.xpac" + tooShort},
        {"digests listed",
         {"list", "--format", "tsv", "--digest", "short.xpac"},
         "short.xpac" + tooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> args = {c.Args[0], "--names", "names.list"};
        args.insert(args.end(), c.Args.begin() + 1, c.Args.end());
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.Status, c.Args[0] == "diff" ? 2 : 1);
        EXPECT_EQ(result.Err, gritwheel::testing::ErrorLines("xpac: " + c.Err));
    }
}

#ifndef _WIN32
// The limits are set in the child before the companion starts, as POSIX lets a parent do.
ChildSetup AddressSpaceLimit(std::uint64_t bytes) {
    return [bytes] {
        gritwheel::testing::LimitAddressSpace(bytes);
        return true;
    };
}

// A listing is read row by row into records: a diff of a listing of many rows fits in a small
// address space, and below what it needs it says "Out of memory." rather than aborting.
TEST_F(DiffCommand, AllocationFailureWhileAListingIsReadIsReportedAtAnyLimit) {
    if (gritwheel::testing::kAddressSanitizer) {
        GTEST_SKIP() << "an address space limit cannot hold a program built with AddressSanitizer";
    }
    constexpr std::uint32_t kEntries = 200'000;
    std::vector<gritwheel::BuiltEntry> entries;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        entries.push_back({i * 2654435761u, std::string(1, static_cast<char>(i)), 1, 0});
    }
    WriteFile(folder_ / "many.xpac", BuildArchive(entries, false));
    WriteFile(folder_ / "empty.list", "");
    const ProcessResult listing =
        Run({"list", "--names", "empty.list", "--format", "json", "--digest", "many.xpac"});
    ASSERT_EQ(listing.Status, 0) << listing.Err;
    WriteFile(folder_ / "many.json", listing.Out);
    const std::vector<std::string> args = {"diff", "--names", "empty.list", "many.json",
                                           "many.xpac"};
    for (const std::uint64_t megabytes : {8u, 16u, 24u, 32u, 40u, 48u, 64u}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        const ProcessResult result = RunSetUp(args, AddressSpaceLimit(megabytes << 20));
        EXPECT_EQ(result.Signal, 0);
        if (result.Status == 0) {
            EXPECT_EQ(result.Err, "");
        } else {
            EXPECT_EQ(result.Status, 2);
            EXPECT_EQ(result.Err, "xpac: Out of memory.\n");
        }
    }
    // Well within what a row costs: about 40 bytes a row and its name, 25 for the archive's.
    const ProcessResult roomy = RunSetUp(args, AddressSpaceLimit(std::uint64_t{64} << 20));
    EXPECT_EQ(roomy.Status, 0) << roomy.Err;
    EXPECT_TRUE(roomy.Out.ends_with("0 added, 0 removed, 0 changed, 200000 same; 0 bytes added, "
                                    "0 removed, 0 changed\n"))
        << roomy.Out;
}

// A diff and a selection hold about 32 bytes an entry of each side, however many entries.
TEST_F(DiffCommand, StreamInBoundedMemoryWhateverTheCountOfEntries) {
    if (gritwheel::testing::kAddressSanitizer) {
        GTEST_SKIP() << "an address space limit cannot hold a program built with AddressSanitizer";
    }
    // A table that is a hole: every entry the unknown hash 0 with an empty range. The count's
    // low byte is 0x80 or above, so that it is read little-endian.
    constexpr std::uint32_t kEntries = 1'000'064;
    gritwheel::XpacHeader header;
    header.ThirdWord = 1;
    header.EntryCount = kEntries;
    gritwheel::testing::WriteSparseFile((folder_ / "many.xpac").string(),
                                        gritwheel::kXpacHeaderSize +
                                            std::uint64_t{kEntries} * gritwheel::kXpacEntrySize,
                                        {{0, gritwheel::testing::RawArchive(header, {})}});
    WriteFile(folder_ / "empty.list", "");
    struct Case {
        std::vector<std::string> Args;
        std::string Out;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {{"diff", "--names", "empty.list", "many.xpac", "many.xpac"},
         "Status   Hash      Old off   Old size   New off   New size   FileName\n"
         "0 added, 0 removed, 0 changed, 1000064 same; 0 bytes added, 0 removed, 0 changed\n",
         ""},
        {{"list", "--names", "empty.list", "--changed-since", "many.xpac", "many.xpac"},
         "Offset    ZSize      Size       Hash      Hash / FileName\n",
         "xpac: 1000064 entries not selected\n"},
    };
    // Digests are read as each row is printed: the rows stream out as they do without them.
    std::uint64_t lines = 0;
    std::string tail;
    const ProcessResult listed = gritwheel::testing::RunProcessReadingOutput(
        XPAC_PROGRAM, {"list", "--names", "empty.list", "--format", "tsv", "--digest", "many.xpac"},
        folder_.string(), AddressSpaceLimit(std::uint64_t{64} << 20), [&](std::string_view piece) {
            lines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
            tail = (tail + std::string(piece))
                       .substr(std::max<std::size_t>(tail.size() + piece.size(), 64) - 64);
            return true;
        });
    EXPECT_EQ(listed.Signal, 0);
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_EQ(lines, kEntries + 1u);
    EXPECT_TRUE(tail.ends_with("\t00000000\t2D06800538D394C2\n")) << tail;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        const ProcessResult result = RunSetUp(c.Args, AddressSpaceLimit(std::uint64_t{96} << 20));
        EXPECT_EQ(result.Signal, 0);
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, c.Out);
        EXPECT_EQ(result.Err, c.Err);
    }
}

#endif

} // namespace
