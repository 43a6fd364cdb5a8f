#include "xpac/OutputNames.h"

#include "platform/PathParts.h"
#include "support/CoreFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

// The first dot counts, not the last, so cars.tar.xpac gives cars. A name that starts with a dot
// would have nothing left before the cut, so it is kept whole and gets the suffix. For a name
// without a dot, the suffix also keeps the output folder from having the archive's own path.
TEST(OutRootTest, IsTheArchivesFolderPlusItsNameCutBeforeTheFirstDot) {
    const struct {
        const char* archive;
        const char* outRoot;
    } cases[] = {
#ifdef _WIN32
        {"C:\\Games\\data\\cars.xpac", "C:\\Games\\data\\cars\\"},
        {"D:\\mods.old\\cars.xpac", "D:\\mods.old\\cars\\"},
        {"C:\\Games\\data\\cars.tar.xpac", "C:\\Games\\data\\cars\\"},
        {"C:\\Games\\data\\cars", "C:\\Games\\data\\cars_unpacked\\"},
        {"C:\\Games\\data\\.xpac", "C:\\Games\\data\\.xpac_unpacked\\"},
        // The drive's colon ends the folder part; a slash does not.
        {"C:cars.xpac", "C:cars\\"},
        {"C:\\Games/data.old/cars.xpac", "C:\\Games/data\\"},
        {"\\\\server\\share\\cars.xpac", "\\\\server\\share\\cars\\"},
#else
        {"/games/data/cars.xpac", "/games/data/cars/"},
        // A dot in a parent folder does not move the output.
        {"/games/mods.old/cars.xpac", "/games/mods.old/cars/"},
        {"/games/a.b/c.d/cars.xpac", "/games/a.b/c.d/cars/"},
        {"/games/data/cars.tar.xpac", "/games/data/cars/"},
        {"/games/data/cars.", "/games/data/cars/"},
        // Nothing to cut at: the whole name plus "_unpacked".
        {"/games/data/cars", "/games/data/cars_unpacked/"},
        {"/games/mods.old/cars", "/games/mods.old/cars_unpacked/"},
        {"/games/data/.hidden.xpac", "/games/data/.hidden.xpac_unpacked/"},
        {"/games/data/.xpac", "/games/data/.xpac_unpacked/"},
        {"cars.xpac", "cars/"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutRoot(c.archive), c.outRoot) << c.archive;
    }
}

// A separator is added only where the given folder lacks one, so /out and /out/ both lead to
// /out/cars/. A bare drive such as D: gets none, because a backslash there would turn the drive's
// current folder into its top folder.
TEST(OutRootTest, InAGivenFolderTakesTheSameNameThere) {
    const struct {
        const char* folder;
        const char* archive;
        const char* outRoot;
    } cases[] = {
#ifdef _WIN32
        {"D:\\out", "C:\\Games\\data\\cars.xpac", "D:\\out\\cars\\"},
        {"D:\\out\\", "C:\\Games\\mods.old\\cars", "D:\\out\\cars_unpacked\\"},
        {"D:", "C:\\Games\\cars.xpac", "D:cars\\"},
#else
        {"/out", "/games/data/cars.xpac", "/out/cars/"},
        {"/out/", "/games/data/cars.tar.xpac", "/out/cars/"},
        {"/out.d", "/games/mods.old/cars", "/out.d/cars_unpacked/"},
        {"/", "/games/.xpac", "/.xpac_unpacked/"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutRootIn(c.folder, c.archive), c.outRoot) << c.folder << " " << c.archive;
    }
}

TEST(EntryPathTest, BothSlashesBecomeTheHostSeparator) {
    const struct {
        const char* name;
        const char* path;
        // Keeps its trailing separator, and is empty for a name without slashes.
        const char* folder;
    } cases[] = {
        {"data/menu.xml", "data/menu.xml", "data/"},
        {"data\\cars\\a.bin", "data/cars/a.bin", "data/cars/"},
        {"mixed/a\\b.txt", "mixed/a/b.txt", "mixed/a/"},
        {"top.bin", "top.bin", ""},
        {"__Unknown/008A56D5", "__Unknown/008A56D5", "__Unknown/"},
        {"ends/in/", "ends/in/", "ends/in/"},
        {"", "", ""},
        {"a/much/longer/path/than/the/others/before/it.bin",
         "a/much/longer/path/than/the/"
         "others/before/it.bin",
         "a/much/longer/path/than/the/others/before/"},
        {"b", "b", ""},
    };
    // The table writes the host's separator as "/".
    const auto host = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', kPathSeparator);
        return text;
    };
    // Ends in a separator, since the full path is expected to be this text followed directly by
    // the entry path.
    const std::string outRoot = host("/games/data/cars/");
    // One place for every row, as a run fills one again and again.
    EntryPlace place;
    for (const auto& c : cases) {
        EXPECT_EQ(EntryPath(c.name), host(c.path)) << c.name;
        EXPECT_EQ(EntryFolder(EntryPath(c.name)), host(c.folder)) << c.name;
        // The row for b comes right after the longest one, so a tail left over in the reused
        // strings would show.
        PlaceEntry(outRoot, c.name, place);
        EXPECT_EQ(place.Folder, host(c.folder)) << c.name;
        EXPECT_EQ(place.FileName, FilePart(host(c.path))) << c.name;
        EXPECT_EQ(place.OutPath, outRoot + host(c.path)) << c.name;
    }
}

// The folders a file is made in leave out the empty and "." parts, as the folders are opened;
// the output path, which the texts give, keeps the name as it stands.
TEST(EntryPathTest, ThePlaceLeavesOutEmptyAndDotParts) {
    const struct {
        const char* name;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/abs/a.txt", "abs/", "a.txt"},
        {"./b.txt", "", "b.txt"},
        {"data//c.txt", "data/", "c.txt"},
        {"data\\\\cars\\\\x.dds", "data/cars/", "x.dds"},
        {"data\\.\\y.dds", "data/", "y.dds"},
        {"a/./b/.//c", "a/b/", "c"},
        {"./", "", ""},
        {"...", "", "..."},
        {"./.hidden", "", ".hidden"},
    };
    const auto host = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', kPathSeparator);
        return text;
    };
    const std::string outRoot = host("/games/data/cars/");
    EntryPlace place;
    for (const auto& c : cases) {
        PlaceEntry(outRoot, c.name, place);
        EXPECT_EQ(place.Folder, host(c.folder)) << c.name;
        EXPECT_EQ(place.FileName, c.file) << c.name;
        EXPECT_EQ(place.OutPath, outRoot + EntryPath(c.name)) << c.name;
        EXPECT_EQ(PlacedPath(c.name), host(c.folder) + c.file) << c.name;
    }
}

// Only a part of exactly two dots is refused, so ..a and b.. pass. Where the path would end up
// does not matter: a/../b is refused although it resolves to a place inside the root. A single
// leading slash passes, as the name is appended to the root.
TEST(StaysInsideOutRootTest, RefusesEveryDotDotPartUnderEitherSlash) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"data/menu.xml", true},
        {"", true},
        {"./a/./b", true},
        {"...", true},
        {"..a/b..", true},
        {"a..b/c", true},
        {"/rooted/name", true},
        {"\\rooted\\name", true},
        {"..", false},
        {"../x", false},
        {"..\\x", false},
        {"a/../b", false},
        {"a\\..\\..\\x", false},
        {"a/..\\..", false},
        {"a/..", false},
        {"a\\..", false},
        {"deep/a/b/../../../x", false},
#ifdef _WIN32
        // A drive, a stream or device colon, or a server name would leave the root too.
        {"C:evil.txt", false},
        {"C:\\Windows\\evil.txt", false},
        {"data/file.txt:stream", false},
        {"\\\\server\\share\\x", false},
        {"//server/share/x", false},
#else
        {"C:evil.txt", true},
        {"data/file.txt:stream", true},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaysInsideOutRoot(c.name), c.inside) << c.name;
    }
}

TEST(ResolveOutputNameTest, HostileNamesTakeTheUnknownForm) {
    // The base holds both climbing names, so their rows fall back because of the name itself and
    // not because the lookup finds nothing.
    const NameBase base = testing::NameBaseOf({"data/menu.xml", "../evil.txt", "a\\..\\..\\b"});
    const PathHash good = testing::PathHashOf("data/menu.xml");
    const PathHash evil = testing::PathHashOf("../evil.txt");
    const PathHash back = testing::PathHashOf("a\\..\\..\\b");
    const PathHash absent = testing::PathHashOf("absent");
    const struct {
        PathHash hash;
        std::string name;
        // False for a refused name as well, even though the base has it.
        bool known;
    } cases[] = {{good, "data/menu.xml", true},
                 {evil, UnknownEntryName(evil), false},
                 {back, UnknownEntryName(back), false},
                 {absent, UnknownEntryName(absent), false}};
    // Filled again and again, in both orders, one resolved name leaves nothing of the last.
    ResolvedEntryName again;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Round 0 runs from good to absent and round 1 back again, so the reused object goes
            // from known to unknown and later from unknown to known.
            const auto& c = cases[round == 0 ? i : std::size(cases) - 1 - i];
            const ResolvedEntryName resolved = ResolveOutputName(base, c.hash, "/games/data/cars/");
            EXPECT_EQ(resolved.Name, c.name);
            EXPECT_EQ(resolved.Known, c.known) << c.name;
            ResolveOutputNameInto(base, c.hash, "/games/data/cars/", again);
            EXPECT_EQ(again.Name, c.name);
            EXPECT_EQ(again.Known, c.known) << c.name;
        }
    }
}

} // namespace
} // namespace gritwheel
