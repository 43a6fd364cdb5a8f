// Reading the tree back: each entry's file where unpack wrote it, nothing through a link, and
// every file read through the one open that was compared.
#include "PackFixture.h"
#include "pack/ArchiveImage.h"
#include "pack/PackErrors.h"
#include "pack/TreeFiles.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"
#include "support/ProcessNumbers.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/OutputNames.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;
namespace fs = std::filesystem;

std::string OneEntryArchive(const std::string& name, const std::string& data) {
    return BuildArchive({{PathHashOf(name), data, static_cast<std::uint32_t>(data.size()), 0}},
                        false);
}

// Names that unpack writes below the output root other than as they stand: their empty and "."
// parts go, and either slash separates.
struct PlacementCase {
    std::string Name;
    std::string Placed; // "/" between parts
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.Name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PackFindsTheFileWhereUnpackWroteIt) {
    const PlacementCase& c = GetParam();
    std::string placed = c.Placed;
    std::replace(placed.begin(), placed.end(), '/', kPathSeparator);
    EXPECT_EQ(PlacedPath(c.Name), placed);

    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "with --add" : "without --add");
        const TempFolder folder;
        const std::string original = folder / "game.xpac";
        WriteFile(original, OneEntryArchive(c.Name, "as stored"));
        const NameBase base = NameBaseOf({c.Name});
        // Unpack to pack: the file is where the one function says, and nowhere else.
        const std::string tree = UnpackBelow(original, folder / "out", base);
        EXPECT_EQ(FilesBelow(tree), (Tree{{c.Placed, "as stored"}}));

        // Pack to unpack: an edit made there is the entry's new data, under its own hash.
        WriteFile(tree + "/" + c.Placed, "edited, and longer than before");
        const PackSummary summary = Pack(original, tree, folder / "new.xpac", base, add);
        EXPECT_EQ(summary.Moved, 1u);
        EXPECT_EQ(summary.Added, 0u);
        EXPECT_EQ(summary.FromOriginal, 0u);
        EXPECT_TRUE(summary.LeftOut.empty());
        // A copy: the image holds the archive open, and Windows lets no one else read it
        // meanwhile.
        const std::vector<XpacEntry> entries = ArchiveImage(folder / "new.xpac").Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].NameHash, PathHashOf(c.Name));
        EXPECT_EQ(FilesBelow(UnpackBelow(folder / "new.xpac", folder / "again", base)),
                  (Tree{{c.Placed, "edited, and longer than before"}}));
    }
}

std::vector<PlacementCase> PlacementCases() {
    return {
        {"data/a.txt", "data/a.txt"},
        {"/abs/a.txt", "abs/a.txt"},
        {"./b.txt", "b.txt"},
        {".\\b.txt", "b.txt"},
        {"data//c.txt", "data/c.txt"},
        {"data\\\\cars\\\\x.dds", "data/cars/x.dds"},
        {"data\\cars\\x.dds", "data/cars/x.dds"},
        {"data\\.\\y.dds", "data/y.dds"},
        {"data/./././z.txt", "data/z.txt"},
#ifndef _WIN32
        // On Windows two separators first begin a share's path, which unpack writes under
        // __Unknown/ instead.
        {"//a/.//b\\/c.txt", "a/b/c.txt"},
#endif
    };
}

INSTANTIATE_TEST_SUITE_P(Names, Placement, ::testing::ValuesIn(PlacementCases()));

#ifndef _WIN32
// Links, FIFOs, sockets and device nodes are made here as POSIX makes them; a Windows user
// without the right to make links has none of them in a tree.

// A tree holding, beside the entry files, links and special files: none is followed or read,
// and each is named with what it is.
TEST(TreeLinks, AreNeverFollowedAndEachIsNamed) {
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "with --add" : "without --add");
        const TempFolder folder;
        const std::string original = folder / "game.xpac";
        WriteFile(original, BuildArchive({{PathHashOf("a.txt"), "stored a", 8, 0},
                                          {PathHashOf("data/b.txt"), "stored b", 8, 0}},
                                         false));
        const NameBase base = NameBaseOf({"a.txt", "data/b.txt"});
        const std::string tree = UnpackBelow(original, folder / "out", base);
        fs::create_directories(folder / "private");
        WriteFile(folder / "private/secret.txt", "the packer's own secret");

        // An entry's file replaced by a link, a stray link, a folder link, a dangling link.
        fs::remove(tree + "/a.txt");
        fs::create_symlink(folder / "private/secret.txt", tree + "/a.txt");
        fs::create_symlink(folder / "private/secret.txt", tree + "/leak.txt");
        fs::create_directory_symlink(folder / "private", tree + "/data/folder");
        fs::create_symlink(folder / "absent", tree + "/dangling");
        ASSERT_EQ(::mkfifo((tree + "/pipe").c_str(), 0600), 0);
        const std::string socketPath = tree + "/data/socket";
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                  0);

        const PackSummary summary = Pack(original, tree, folder / "new.xpac", base, add);
        ::close(listener);
        EXPECT_EQ(UnreadTexts(summary),
                  (std::vector<std::string>{
                      "a.txt (a link, not followed)", "dangling (a link, not followed)",
                      "data/folder (a link, not followed)", "data/socket (a socket)",
                      "leak.txt (a link, not followed)", "pipe (a FIFO)"}));
        EXPECT_EQ(summary.Unchanged, 1u);
        EXPECT_EQ(summary.FromOriginal, 1u); // a.txt, whose file is a link
        EXPECT_EQ(summary.Added, 0u);
        EXPECT_TRUE(summary.LeftOut.empty());
        EXPECT_TRUE(SameFileBytes(original, folder / "new.xpac"));
        EXPECT_EQ(ReadFile(folder / "new.xpac").find("secret"), std::string::npos);
    }
}

// A device node (here one that reads zeros for ever) is named and never opened.
TEST(TreeLinks, ADeviceIsNamedAndNeverRead) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteFile(original, OneEntryArchive("a.txt", "stored"));
    const NameBase base = NameBaseOf({"a.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    if (::mknod((tree + "/zeros").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        GTEST_SKIP() << "this user may not make device nodes";
    }
    const PackSummary summary = Pack(original, tree, folder / "new.xpac", base, true);
    EXPECT_EQ(UnreadTexts(summary), std::vector<std::string>{"zeros (a device)"});
    EXPECT_EQ(summary.Added, 0u);
    EXPECT_TRUE(SameFileBytes(original, folder / "new.xpac"));
}

// A link put in a file's place, or a folder's on the way, after the tree was read is refused
// when the file is opened, not followed.
TEST(TreeLinks, ALinkSwappedInAfterTheTreeWasReadIsRefused) {
    const struct {
        const char* What;
        std::function<void(const fs::path& tree, const fs::path& elsewhere)> Swap;
    } cases[] = {
        {"the file",
         [](const fs::path& tree, const fs::path& elsewhere) {
             fs::remove(tree / "data/inner/b.txt");
             fs::create_symlink(elsewhere / "inner/b.txt", tree / "data/inner/b.txt");
         }},
        {"its folder",
         [](const fs::path& tree, const fs::path& elsewhere) {
             fs::remove_all(tree / "data/inner");
             fs::create_directory_symlink(elsewhere / "inner", tree / "data/inner");
         }},
        {"the folder above it",
         [](const fs::path& tree, const fs::path& elsewhere) {
             fs::remove_all(tree / "data");
             fs::create_directory_symlink(elsewhere, tree / "data");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TempFolder folder;
        fs::create_directories(folder / "tree/data/inner");
        fs::create_directories(folder / "elsewhere/inner");
        WriteFile(folder / "tree/data/inner/b.txt", "mine");
        WriteFile(folder / "elsewhere/inner/b.txt", "not mine");
        const TreeFiles tree(folder / "tree");
        const std::string relative = "data/inner/b.txt";
        ASSERT_TRUE(tree.Has(relative));
        EXPECT_EQ(tree.Open(relative)->Size(), 4u);
        c.Swap(fs::path(folder / "tree"), fs::path(folder / "elsewhere"));
        EXPECT_TRUE(Holds(ThrownText<CannotOpenFile>([&] { tree.Open(relative); }),
                          "b.txt\". A link, not followed"));
    }
}

#endif

// A tree file changed by another program between the comparison and the copy: replaced by a
// new file (an editor's save) it goes in as it was compared; changed in place it is refused,
// named, and nothing is left at NEW.
struct ChangeWhileReadCase {
    const char* What;
    std::function<void(const std::string& file)> Change;
    bool Refused;
};

void PrintTo(const ChangeWhileReadCase& c, std::ostream* out) {
    *out << c.What;
}

class ChangeWhileRead : public ::testing::TestWithParam<ChangeWhileReadCase> {};

#ifdef _WIN32
constexpr bool kOpenFilesAreLocked = true;
#else
constexpr bool kOpenFilesAreLocked = false;
#endif

// Changes the file once, when the new archive's first bytes are written: every tree file has
// been opened and compared by then.
class ChangeWhileWriting : public PackProgress {
public:
    explicit ChangeWhileWriting(std::function<void()> change) : change_(std::move(change)) {}
    void Compared(std::uint32_t, std::uint32_t) override {}
    void Written(std::uint64_t, std::uint64_t) override {
        if (change_) {
            std::exchange(change_, {})();
        }
    }

private:
    std::function<void()> change_;
};

TEST_P(ChangeWhileRead, TheFileIsReadThroughItsOneOpenOrRefused) {
    const ChangeWhileReadCase& c = GetParam();
    const struct {
        const char* What;
        bool Add;
        std::size_t AddedBefore; // files added before it, which may fill the room to hold files
    } files[] = {{"a changed file", false, 0},
                 {"an added file", true, 0},
                 {"an added file beyond those held open", true, kMostTreeFilesHeld}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.What);
        const TempFolder folder;
        const std::string original = folder / "game.xpac";
        WriteFile(original, OneEntryArchive("a.txt", "stored"));
        const NameBase base = NameBaseOf({"a.txt"});
        const std::string tree = UnpackBelow(original, folder / "out", base);
        fs::create_directories(tree + "/0");
        for (std::size_t i = 0; i < f.AddedBefore; ++i) {
            WriteFile(tree + "/0/" + std::to_string(i), "added before");
        }
        const std::string file = tree + (f.Add ? "/added.txt" : "/a.txt");
        const std::string compared(100000, 'x');
        WriteFile(file, compared);
        // Windows itself refuses to change a file that the pack holds open, as it opens them
        // without sharing writes or deletes; one the pack has let go can change.
        bool changed = true;
        ChangeWhileWriting progress([&] {
#ifdef _WIN32
            try {
                c.Change(file);
            } catch (const fs::filesystem_error&) {
                changed = false;
            }
#else
            c.Change(file);
#endif
        });
        const std::string packed = folder / "new.xpac";
        const PackRequest request{original, tree, packed, f.Add, false};
        // A file let go is opened again: another file there is refused too.
        const bool letGo = f.AddedBefore >= kMostTreeFilesHeld;
        if (letGo || (c.Refused && !kOpenFilesAreLocked)) {
            const std::string text = ThrownText<PackRefusal>(
                [&] { PackArchive(request, base, LibraryHash(), progress); });
            EXPECT_EQ(changed, letGo || !kOpenFilesAreLocked);
            EXPECT_TRUE(Holds(text, f.Add ? "\"added.txt\" changed while it was packed"
                                          : "\"a.txt\" changed while it was packed"));
            EXPECT_FALSE(fs::exists(packed));
            continue;
        }
        PackArchive(request, base, LibraryHash(), progress);
        EXPECT_EQ(changed, !kOpenFilesAreLocked);
        Tree again = FilesBelow(UnpackBelow(packed, folder / "again", base));
        // Its name is not in the list: unpack writes an added file under its hash.
        const std::string name = f.Add ? again.begin()->first : "a.txt";
        EXPECT_EQ(again.size(), f.Add ? 2u : 1u);
        EXPECT_EQ(again[name].size(), compared.size()) << name;
        EXPECT_TRUE(again[name] == compared) << name << " is not the file as it was compared";
    }
}

// Every added file is opened once, but only so many are held open: a large --add packs under
// the usual limit of open files.
TEST(ManyFiles, AddedBeyondTheOpenFileLimitAllGoIn) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteFile(original, OneEntryArchive("a.txt", "stored"));
    const NameBase base = NameBaseOf({"a.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    constexpr std::size_t kAdded = 1500;
    fs::create_directories(tree + "/many");
    for (std::size_t i = 0; i < kAdded; ++i) {
        WriteFile(tree + "/many/" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    }
    WriteFile(tree + "/a.txt", "changed");
#ifdef _WIN32
    // Windows has no limit of open files to lower; the pack takes them all the same.
    EXPECT_EQ(Pack(original, tree, folder / "new.xpac", base, true).Added, kAdded);
#else
    const ChildReport report = RunInChild([&] {
        LimitOpenFiles(1024);
        return std::to_string(Pack(original, tree, folder / "new.xpac", base, true).Added);
    });
    ASSERT_TRUE(report.Returned) << report.Text;
    EXPECT_EQ(report.Text, std::to_string(kAdded));
#endif
    const Tree again = FilesBelow(UnpackBelow(folder / "new.xpac", folder / "again", base));
    EXPECT_EQ(again.size(), kAdded + 1);
    EXPECT_EQ(again.at("a.txt"), "changed");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeWhileRead,
    ::testing::Values(
        ChangeWhileReadCase{"replaced by a longer file",
                            [](const std::string& file) {
                                WriteFile(file + ".new", std::string(150000, 'y'));
                                fs::rename(file + ".new", file);
                            },
                            false},
        ChangeWhileReadCase{"replaced by a shorter file",
                            [](const std::string& file) {
                                WriteFile(file + ".new", std::string(50000, 'y'));
                                fs::rename(file + ".new", file);
                            },
                            false},
        ChangeWhileReadCase{"replaced by a file of the same size",
                            [](const std::string& file) {
                                WriteFile(file + ".new", std::string(100000, 'y'));
                                fs::rename(file + ".new", file);
                            },
                            false},
        ChangeWhileReadCase{"grown in place",
                            [](const std::string& file) { fs::resize_file(file, 150000); }, true},
        ChangeWhileReadCase{"cut in place",
                            [](const std::string& file) { fs::resize_file(file, 50000); }, true}),
    [](const auto& test) {
        std::string name = test.param.What;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A pack killed while it wrote leaves its temporary beside NEW where unnamed files are refused;
// the next pack into that folder removes it, and leaves everything else.
TEST(PackSweep, RemovesWhatKilledPacksLeftBesideNew) {
    const TempFolder folder;
    const std::string original = folder / "game.xpac";
    WriteFile(original, OneEntryArchive("a.txt", "stored"));
    const NameBase base = NameBaseOf({"a.txt"});
    const std::string tree = UnpackBelow(original, folder / "out", base);
    fs::create_directories(folder / "packs");
    const std::string stale = ".xpac-" + EndedProcess() + "-0.tmp";
    const std::string running = ".xpac-" + ThisProcess() + "-0.tmp";
    WriteFile(folder / ("packs/" + stale), "what a killed pack wrote");
    WriteFile(folder / ("packs/" + running), "a running pack's");
    WriteFile(folder / "packs/other.tmp", "the user's");
    Pack(original, tree, folder / "packs/new.xpac", base);
    EXPECT_FALSE(fs::exists(folder / ("packs/" + stale)));
    EXPECT_TRUE(fs::exists(folder / ("packs/" + running)));
    EXPECT_TRUE(fs::exists(folder / "packs/other.tmp"));
    EXPECT_TRUE(SameFileBytes(original, folder / "packs/new.xpac"));
}

} // namespace
