// The promises of the README's "Safety" section under hostile archives and failing disks.
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/ArchiveReader.h"
#include "xpac/UnpackRun.h"

#include <algorithm>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::PathHashOf;
using testing::TempFolder;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;

// The files below `folder`; none when it does not exist.
Files FilesIn(const fs::path& folder) {
    // A run that fails inside the header makes no output folder, so a missing folder has to
    // compare as an empty map.
    return fs::exists(folder) ? testing::FilesBelow(folder) : Files{};
}

struct SweepEntry {
    std::string Path;
    std::string Data;
};

// A few known names, one the list lacks, an empty entry and one in a nested folder.
const std::vector<SweepEntry> kSweepEntries{{"data/menu.xml", "<menu>cars</menu>"},
                                            {"data/cars/a.bin", "car a data"},
                                            {"unlisted/secret.bin", "not in the list"},
                                            {"empty.bin", ""},
                                            {"top.txt", "top"}};
const std::vector<std::string> kSweepList{"data/menu.xml", "data/cars/a.bin", "empty.bin",
                                          "top.txt"};

// Predicts the file an entry ends up in: a listed path is its own file name, while another goes by
// its hash, as the unpacker names it. Listed paths come back unchanged, so they need forward
// slashes to equal the names FilesIn gives.
std::string OutputName(const std::string& path) {
    for (const auto& line : kSweepList) {
        if (line == path) {
            return path;
        }
    }
    return UnknownEntryName(PathHashOf(path));
}

// Unpacks each prefix of the archive, in both byte orders. The five entries take 24 header bytes,
// 100 table bytes and 45 data bytes, so 170 lengths (0 to 169) are tried per order. No byte is
// padding, so each shorter length lacks something the run needs.
TEST(TruncationSweep, EveryCutEndsInAnErrorAndLeavesNoIncompleteFile) {
    const NameBase base = testing::NameBaseOf(kSweepList);
    for (const bool bigEndian : {false, true}) {
        std::vector<BuiltEntry> built;
        for (const auto& entry : kSweepEntries) {
            built.push_back({PathHashOf(entry.Path), entry.Data,
                             static_cast<std::uint32_t>(entry.Data.size()), 0});
        }
        const std::string whole = BuildArchive(built, bigEndian);
        // The bound is inclusive: the last pass unpacks the whole archive and shows that the
        // failures come from the cuts, not from the entries.
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()) +
                         (bigEndian ? ", big-endian" : ", little-endian"));
            const TempFolder folder;
            const std::string archive = folder / "game.xpac";
            WriteFile(archive, whole.substr(0, cut));
            testing::RecordingSink sink;
            bool failed = false;
            try {
                UnpackArchive(archive, base, sink);
            } catch (const FileError& error) {
                failed = true;
                const std::string message = error.what();
                // A cut in the header or the table gives the longer text, a cut in an entry's data
                // the plain read error. The change comes at 124, where the table ends: cuts 124 to
                // 168 leave a full table and too little data.
                EXPECT_TRUE(message == "Stream read error" ||
                            message.find("The archive \"" + archive + "\" ends inside its") == 0)
                    << message;
            }
            EXPECT_EQ(failed, cut < whole.size());
            // Comparing with a one-element vector also checks that the sink hears of the end
            // exactly once, even when the run ends by an exception.
            EXPECT_EQ(sink.ended,
                      std::vector<RunOutcome>{failed ? RunOutcome::Failed : RunOutcome::Completed});
            // Every file there is an entry's, complete: it holds all of that entry's bytes.
            const Files files = FilesIn(folder.Path() / "game");
            // A row is shown before its entry's data is copied, so the entry that fails may add a
            // row without a file, but no file may lack a row.
            EXPECT_LE(files.size(), sink.rows.size());
            for (const auto& [path, bytes] : files) {
                const auto entry = std::find_if(kSweepEntries.begin(), kSweepEntries.end(),
                                                [&name = path](const SweepEntry& candidate) {
                                                    return OutputName(candidate.Path) == name;
                                                });
                // This has to be an ASSERT, since the next line dereferences the iterator and must
                // not do so at the end.
                ASSERT_NE(entry, kSweepEntries.end()) << path;
                EXPECT_EQ(bytes, entry->Data) << path;
            }
            if (!failed) {
                EXPECT_EQ(files.size(), kSweepEntries.size());
            }
            // Nothing beside the archive but its output folder.
            for (const auto& name : testing::NamesIn(folder.Path())) {
                EXPECT_TRUE(name == "game.xpac" || name == "game") << name;
            }
        }
    }
}

// Large tables cut short, in both byte orders: the count rule swaps such counts, so the sweep
// makes sure each cut still ends as a cut table. Entries without data keep it quick.
TEST(TruncationSweep, LargeTablesCutAnywhereEndInsideTheirTable) {
    const NameBase base;
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    // Exact multiples of 65536 are left out: their swapped count is a small one that reads a
    // table of its own, which the count alone cannot tell from a real one.
    for (const std::size_t count : {65537u, 99999u, 100000u, 131071u, 200000u}) {
        // Read in the wrong order, 65537 (0x00010001) becomes 0x01000100, or 16777472, which asks
        // for a far longer table, and 100000 (0x000186A0) becomes 0xA0860100, negative as a signed
        // number. Neither gives a shorter table that would fit the cut file.
        for (const bool bigEndian : {false, true}) {
            const std::string whole = BuildArchive(
                std::vector<BuiltEntry>(count, BuiltEntry{0x1234, "", 0, 0}), bigEndian);
            // The entries have no data, so the table's end is the file's end. For 65537 entries it
            // is 24 + 65537 * 20 = 1310764, so the fixed cut at 1000000 falls inside even the
            // smallest table.
            const std::size_t tableEnd = kXpacHeaderSize + count * kXpacEntrySize;
            // The first two cuts leave entry 1 without any bytes or one byte short. The third
            // comes 3 bytes into entry 4097, and the last two leave the final entry with none or
            // 19 of its 20 bytes.
            for (const std::size_t cut :
                 {kXpacHeaderSize, kXpacHeaderSize + 19, kXpacHeaderSize + 20 * 4096 + 3,
                  std::size_t{1000000}, tableEnd / 2 + 1, tableEnd - 20, tableEnd - 1}) {
                SCOPED_TRACE(std::to_string(count) + " entries cut at " + std::to_string(cut) +
                             (bigEndian ? ", big-endian" : ", little-endian"));
                WriteFile(archive, whole.substr(0, cut));
                testing::RecordingSink sink;
                // The count named is that of the reading taken; when neither reading's table
                // fits, it may be the swapped one.
                EXPECT_THROW_TEXT_START(
                    ListArchive(archive, base, sink), ArchiveTruncated,
                    "The archive \"" + archive + "\" ends inside its entry table, at entry " +
                        std::to_string((cut - kXpacHeaderSize) / kXpacEntrySize + 1) + " of ");
                EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
            }
        }
    }
}

// Hostile counts and ranges; each ends as the core's rules say, in a child with little memory.
struct WrittenRange {
    std::string Path;
    // Counted from the archive's first byte, header included. An empty file uses offset 0 whatever
    // its record says, because the test passes this to substr, which throws for a start past the
    // end.
    std::size_t Offset;
    std::size_t Size;
};

struct RangeCase {
    const char* Label;
    std::size_t ArchiveSize; // the file is cut or padded to this size
    // Goes into the header as it stands and need not match the number of records that follow.
    std::uint32_t Count;
    bool BigEndian;
    std::vector<XpacEntry> Records;
    std::string Outcome;               // "completed", or a part of the error text
    std::vector<WrittenRange> Written; // each file holds this range of the archive
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.Label;
}

// The archive's bytes: header, records, then filler bytes 'a', 'b', ... to the given size.
std::string RangeArchive(const RangeCase& c) {
    std::string bytes = testing::RawArchive(c.Count, c.Records, c.BigEndian);
    // The letter depends on the byte's position in the whole file, so data copied from a wrong
    // offset shows. After two records the filler starts at 64, and 64 % 26 is 12, so its first
    // letter is 'm'.
    for (std::size_t i = bytes.size(); i < c.ArchiveSize; ++i) {
        bytes.push_back(static_cast<char>('a' + i % 26));
    }
    bytes.resize(c.ArchiveSize);
    return bytes;
}

const std::string kTop = "top.txt";
const std::string kMenu = "data/menu.xml";

// Two records end at byte 64, one at byte 44. In the 76-byte case 12 bytes follow two whole
// records, too few for a third, so two files are written before the error names entry 3. The count
// 65536 is 0x00010000 and swaps to 0x00000100; the smaller reading is taken, so that error speaks
// of 256 entries.
std::vector<RangeCase> RangeCases() {
    const PathHash top = PathHashOf(kTop);
    const PathHash menu = PathHashOf(kMenu);
    // The largest count that is positive as a signed 32-bit number. Its swapped form, 0xFFFFFF7F,
    // is negative, so the error names 2147483647 in both byte orders.
    const std::uint32_t max = 0x7FFFFFFF;
    // A range only has to lie within the file, so ranges over the header, the table or each other
    // are copied as they are. An empty range passes wherever it starts, while offset 65 with size
    // 1 fails in a 64-byte file. In the 2^31 case the range would end at 40 + 2147483648 =
    // 2147483688. An entry whose range fails leaves no file.
    return {
        {"count 2^31-1 in a 24-byte file",
         24,
         max,
         true,
         {},
         "ends inside its entry table, at entry 1 of 2147483647",
         {}},
        {"count 2^31-1 stored little-endian, negative when swapped, ends inside its table",
         24,
         max,
         false,
         {},
         "ends inside its entry table, at entry 1 of 2147483647",
         {}},
        {"count 2^31-1 with two records",
         76,
         max,
         true,
         {{top, 64, 4, 4, 0}, {menu, 68, 8, 8, 0}},
         "at entry 3 of 2147483647",
         {{kTop, 64, 4}, {kMenu, 68, 8}}},
        {"count 65536 little-endian in a short file",
         30,
         65536,
         false,
         {},
         "at entry 1 of 256",
         {}},
        {"ranges over the header and the table",
         64,
         2,
         false,
         {{top, 0, 24, 0, 0}, {menu, 20, 44, 0, 0}},
         "completed",
         {{kTop, 0, 24}, {kMenu, 20, 44}}},
        {"ranges overlapping each other",
         80,
         2,
         false,
         {{top, 64, 10, 0, 0}, {menu, 60, 20, 0, 0}},
         "completed",
         {{kTop, 64, 10}, {kMenu, 60, 20}}},
        {"offset past the end",
         64,
         2,
         false,
         {{top, 64, 0, 0, 0}, {menu, 65, 1, 0, 0}},
         "Stream read error",
         {{kTop, 0, 0}}},
        {"empty range far past the end",
         44,
         1,
         false,
         {{top, 0xFFFFFFFF, 0, 0, 0}},
         "completed",
         {{kTop, 0, 0}}},
        {"size 2^32-1", 64, 1, false, {{top, 0, 0xFFFFFFFF, 0, 0}}, "Stream read error", {}},
        {"offset and size 2^32-1",
         64,
         1,
         false,
         {{top, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0}},
         "Stream read error",
         {}},
        {"size 2^31 from inside",
         64,
         1,
         true,
         {{top, 40, 0x80000000, 0, 0}},
         "Stream read error",
         {}},
    };
}

class HostileRangeTest : public ::testing::TestWithParam<RangeCase> {};

// The run happens in a child process so that the memory limit applies to it alone. A table sized
// from the count 2147483647 would need about 43 GB and a buffer sized from 0xFFFFFFFF about 4 GB,
// so under 256 MiB the run has to go by the bytes that are really there.
TEST_P(HostileRangeTest, EndsAsTheRulesSayInBoundedMemory) {
    const RangeCase& c = GetParam();
    const std::string bytes = RangeArchive(c);
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, bytes);
    const NameBase base = testing::NameBaseOf({kTop, kMenu});
    // The result is text because that is what the child hands back. Only a FileError becomes an
    // outcome; a failed allocation stays an exception and cannot pass for an expected refusal.
    const auto unpack = [&] {
        testing::RecordingSink sink;
        try {
            UnpackArchive(archive, base, sink);
        } catch (const FileError& error) {
            return std::string(error.what());
        }
        return std::string("completed");
    };
#ifndef _WIN32
    const testing::ChildReport report = testing::RunInChild([&] {
        // AddressSanitizer reserves a vast range of addresses for its shadow memory, so it could
        // not work under a limit of 256 MiB.
        if (!testing::kAddressSanitizer) {
            testing::LimitAddressSpace(256u << 20);
        }
        return unpack();
    });
    ASSERT_TRUE(report.Returned) << report.Text;
    const std::string outcome = report.Text;
#else
    const std::string outcome = unpack();
#endif
    EXPECT_NE(outcome.find(c.Outcome), std::string::npos) << outcome;
    Files expected;
    for (const WrittenRange& range : c.Written) {
        expected[range.Path] = bytes.substr(range.Offset, range.Size);
    }
    // The whole tree is compared, so a partial file left by a failed entry breaks the match just
    // as a missing file does.
    EXPECT_EQ(FilesIn(folder.Path() / "game"), expected);
}

INSTANTIATE_TEST_SUITE_P(CountsAndRanges, HostileRangeTest, ::testing::ValuesIn(RangeCases()));

#ifndef _WIN32
// Puts the folder into one line of text that the child can hand back. Contents over 16 bytes are
// replaced by their size, so a remnant of 65536 bytes would read " top.txt=65536". The map's order
// keeps the text the same from run to run.
std::string FileListing(const fs::path& folder) {
    std::string text;
    for (const auto& [path, bytes] : FilesIn(folder)) {
        text += " " + path + "=" + (bytes.size() <= 16 ? bytes : std::to_string(bytes.size()));
    }
    return text;
}

// Either the whole file system runs out of room, or a single file reaches the process's size limit
// while the disk still has space.
enum class DiskLimit { SmallFileSystem, FileSizeLimit };

struct FullDiskCase {
    DiskLimit Limit;
    bool OlderFile;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << (c.Limit == DiskLimit::SmallFileSystem ? "tmpfs" : "RLIMIT_FSIZE")
         << (c.OlderFile ? " over an older file" : "");
}

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// The first entry fits, the second has 262144 bytes against a limit of 65536, and the third would
// fit but must not be reached. Two rows show that the run stopped at the second entry, and the
// file list shows that no part of it was left behind.
TEST_P(FullDiskTest, EndsTheRunWithAWriteErrorAndKeepsTheOlderFile) {
    const FullDiskCase& c = GetParam();
    if (c.Limit == DiskLimit::SmallFileSystem && !testing::ChildCanMount()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and the right to take a mount "
                        "namespace; this run has neither";
    }
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    WriteFile(archive, BuildArchive({{PathHashOf(kMenu), "m", 1, 0},
                                     {PathHashOf(kTop), std::string(256 * 1024, 't'), 0, 0},
                                     {PathHashOf("after.txt"), "a", 1, 0}},
                                    false));
    const fs::path outRoot = folder.Path() / "game";
    // Made in advance because a mount needs an existing folder to sit on.
    fs::create_directory(outRoot);
    const NameBase base = testing::NameBaseOf({kMenu, kTop, "after.txt"});
    const testing::ChildReport report = testing::RunInChild([&] {
        const std::uint64_t limit = 64 * 1024;
        if (c.Limit == DiskLimit::SmallFileSystem) {
            // The mount is visible only in this child's namespace, so the files are listed in the
            // child as well; the parent would see the empty folder beneath the mount.
            testing::EnterPrivateMountNamespace();
            testing::MountSmallFileSystem(outRoot.string(), limit);
        } else {
            testing::LimitFileSize(limit);
        }
        // Has to follow the mount, which would otherwise hide the older file.
        if (c.OlderFile) {
            WriteFile((outRoot / kTop).string(), "older top");
        }
        // Counted after the setup and before the run, so a different number afterwards means that
        // the failed run left a descriptor open or closed one it did not own.
        const std::size_t descriptors = testing::OpenDescriptorCount();
        testing::RecordingSink sink;
        const std::string error = testing::UnpackError(archive, base, sink);
        const bool endedFailed = sink.ended == std::vector<RunOutcome>{RunOutcome::Failed};
        return "error: " + error + "; ended failed: " + (endedFailed ? "yes" : "no") +
               "; rows: " + std::to_string(sink.rows.size()) + "; descriptors " +
               (testing::OpenDescriptorCount() == descriptors ? "as before" : "changed") +
               "; files:" + FileListing(outRoot);
    });
    ASSERT_TRUE(report.Returned) << report.Text;
    EXPECT_EQ(report.Text,
              "error: Stream write error; ended failed: yes; rows: 2; descriptors as before; "
              "files: data/menu.xml=m" +
                  std::string(c.OlderFile ? " top.txt=older top" : ""));
}

INSTANTIATE_TEST_SUITE_P(Limits, FullDiskTest,
                         ::testing::Values(FullDiskCase{DiskLimit::SmallFileSystem, false},
                                           FullDiskCase{DiskLimit::SmallFileSystem, true},
                                           FullDiskCase{DiskLimit::FileSizeLimit, false},
                                           FullDiskCase{DiskLimit::FileSizeLimit, true}));

// How a folder below `top` is made unwritable: a read-only mount when the test may mount,
// otherwise its permissions, with root turned into "nobody" (whom they stop) after opening
// the way down from `top` to it. Gives the reason the system will name.
int MakeUnwritableInChild(const fs::path& top, const fs::path& folder) {
    // A read-only mount stops root as well, so no change of user is needed here. The private
    // namespace comes first, which keeps the mount inside the child.
    if (testing::ChildCanMount()) {
        testing::EnterPrivateMountNamespace();
        testing::MakeReadOnly(folder.string());
        return EROFS;
    }
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    if (testing::RunningAsRoot()) {
        // Climbs from the folder's parent up to and including `top`: for /tmp/t and
        // /tmp/t/games/game it visits /tmp/t/games and /tmp/t, then stops at /tmp. The folder must
        // lie below `top`; from elsewhere the climb would miss its stop and stay at the root,
        // which is its own parent.
        for (fs::path way = folder.parent_path(); way != top.parent_path();
             way = way.parent_path()) {
            fs::permissions(way, readOnly, fs::perm_options::add);
        }
        // Replaces the whole mode, which drops the write bits. The change of user has to come
        // afterwards, as only the owner or root may change a mode.
        fs::permissions(folder, readOnly);
        testing::BecomeNobody();
    } else {
        fs::permissions(folder, readOnly);
    }
    return EACCES;
}

struct RefusedWriteCase {
    const char* Label;
    bool OutRootExists; // the output folder itself, or the archive's folder, is refused
    std::string Entry;
};

void PrintTo(const RefusedWriteCase& c, std::ostream* out) {
    *out << c.Label;
}

class RefusedWriteTest : public ::testing::TestWithParam<RefusedWriteCase> {};

// The error has to name the entry's full output path whichever step is refused. For "top.txt" that
// step is creating the file, for "data/menu.xml" making the folder data, and with the archive's
// folder refused it is making the output folder.
TEST_P(RefusedWriteTest, NamesTheFileAndTheSystemsReason) {
    const TempFolder folder;
    fs::create_directory(folder.Path() / "games");
    const std::string archive = folder / "games/game.xpac";
    const std::string& entry = GetParam().Entry;
    WriteFile(archive, BuildArchive({{PathHashOf(entry), "m", 1, 0}}, false));
    const fs::path outRoot = folder.Path() / "games/game";
    const fs::path refused = GetParam().OutRootExists ? outRoot : outRoot.parent_path();
    fs::create_directories(outRoot);
    if (!GetParam().OutRootExists) {
        fs::remove(outRoot);
    }
    const NameBase base = testing::NameBaseOf({entry});
    const testing::ChildReport report = testing::RunInChild([&] {
        // Called in the child because the mount and the change of user must not outlast this case.
        // The errno it gives depends on the way taken, so the expected text is built here too.
        const int reason = MakeUnwritableInChild(folder.Path(), refused);
        testing::RecordingSink sink;
        std::string text = "no error";
        try {
            UnpackArchive(archive, base, sink);
        } catch (const CannotCreateFile& error) {
            text = error.what();
        }
        const std::string expected = "Cannot create file \"" + (outRoot / entry).string() + "\". " +
                                     SystemReason(ErrnoError(reason));
        return text == expected && sink.ended == std::vector<RunOutcome>{RunOutcome::Failed}
                   ? std::string("as expected")
                   : text + " (wanted " + expected + ")";
    });
    // Permissions changed in the child stay; a mount ended with it.
    fs::permissions(refused, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(report.Text, "as expected");
    EXPECT_TRUE(FilesIn(outRoot).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedWriteTest,
                         ::testing::Values(RefusedWriteCase{"output folder", true, kTop},
                                           RefusedWriteCase{"output folder, in a new folder", true,
                                                            kMenu},
                                           RefusedWriteCase{"archive's folder", false, kMenu}));

struct RefusedListCase {
    const char* Label;
    bool IsFolder; // else a file the user may not read
    int Reason;
};

void PrintTo(const RefusedListCase& c, std::ostream* out) {
    *out << c.Label;
}

class RefusedListTest : public ::testing::TestWithParam<RefusedListCase> {};

// A failed load must not leave the former names in use: the base starts with two names and has to
// be empty after the exception.
TEST_P(RefusedListTest, EmptiesTheBaseAndNamesTheFileAndTheReason) {
    const RefusedListCase& c = GetParam();
    const TempFolder folder;
    const std::string list = folder / "FileNames.list";
    if (c.IsFolder) {
        fs::create_directory(list);
    } else {
        WriteFile(list, "data/menu.xml\n");
        fs::permissions(list, fs::perms::none);
        // The unprivileged user must reach the file to be refused by the file itself.
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
    }
    const testing::ChildReport report = testing::RunInChild([&] {
        // Mode bits do not stop root, so the unreadable file needs another user. A folder cannot
        // be read as a file by root either, so that case needs no change.
        if (!c.IsFolder && testing::RunningAsRoot()) {
            testing::BecomeNobody();
        }
        NameBase base = testing::NameBaseOf({"old", "records"});
        std::string text = "no error";
        try {
            LoadNameBase(base, list, testing::LibraryHash(), [] {});
        } catch (const CannotOpenFile& error) {
            text = error.what();
        }
        // Neither count can be negative, so a sum of 0 means that both parts of the base are
        // empty.
        return text +
               "; records left: " + std::to_string(base.Keys.RecordCount() + base.Lines.size());
    });
    EXPECT_EQ(report.Text, "Cannot open file \"" + list + "\". " +
                               SystemReason(ErrnoError(c.Reason)) + "; records left: 0");
}

INSTANTIATE_TEST_SUITE_P(Lists, RefusedListTest,
                         ::testing::Values(RefusedListCase{"folder", true, EISDIR},
                                           RefusedListCase{"unreadable file", false, EACCES}));
#endif

} // namespace
} // namespace gritwheel
