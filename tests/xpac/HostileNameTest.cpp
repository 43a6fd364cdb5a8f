// Names a shared list may hold, each unpacked for real: where it lands, or the error, and that
// nothing outside the output folder changes. The Windows column is checked through the pure
// rule on every host and by the real run on Windows.
#include "namebase/HexText.h"
#include "platform/FileErrors.h"
#include "support/CoreFixture.h"
#include "xpac/OutputNames.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::PathHashOf;
using testing::TempFolder;

// What unpacking a name must lead to. The pure rule only separates Unknown from the rest:
// CannotCreate names pass it and fail later, when the file is to be created.
enum class Placed {
    AsItStands,   // at the row's path below the output root
    Unknown,      // at __Unknown/<hash>
    CannotCreate, // "Cannot create file" ends the run
};

struct NameRow {
    std::string Label;
    std::string Name;
    Placed Posix;
    Placed Windows;
    // Read only for AsItStands, and left empty where neither platform expects that. It is the name
    // after separators are unified and empty or "." parts are dropped: "\\back\\x" in the source
    // becomes "back/x".
    std::string Path; // below the output root, with "/", where it stands
};

void PrintTo(const NameRow& row, std::ostream* out) {
    *out << row.Label;
}

// Output roots of a typical length for each form, for the pure rule.
const std::string kPosixRoot = "/home/player/games/cars/";
// Only the lengths of the two roots reach the rule. This one is 19 characters, so a 255-byte name
// makes 274 and exceeds the Windows limit of 259, while the same name fits on POSIX.
const std::string kWindowsRoot = "C:\\Games\\data\\cars\\";

// Joins `times` copies of `part`, each followed by "/", and then `end`. With a part of 200 bytes,
// 15 copies and "f" make 3016 bytes, below the POSIX limit of 4095; 21 copies make 4222, above it.
std::string Repeated(const std::string& part, int times, const std::string& end) {
    std::string name;
    for (int i = 0; i < times; ++i) {
        name += part + "/";
    }
    return name + end;
}

std::vector<NameRow> NameRows() {
    using P = Placed;
    // Columns are label, name, POSIX result, Windows result and path. A ".." part makes a name
    // Unknown even where it would stay inside the root, as in "a/b/../c". The control-byte
    // literals are split because a hex escape takes in every hex digit that follows, so "\x01b"
    // would be a single character.
    std::vector<NameRow> rows{
        {"plain", "data/menu.xml", P::AsItStands, P::AsItStands, "data/menu.xml"},
        {"backslashes", "data\\cars\\a.bin", P::AsItStands, P::AsItStands, "data/cars/a.bin"},
        {"dot parts", "./a/./b", P::AsItStands, P::AsItStands, "a/b"},
        {"dot dot", "..", P::Unknown, P::Unknown, ""},
        {"dot dot first", "../x", P::Unknown, P::Unknown, ""},
        {"dot dot deeper than the root", "a/../../x", P::Unknown, P::Unknown, ""},
        {"dot dot with a backslash", "..\\x", P::Unknown, P::Unknown, ""},
        {"dot dot deeper with backslashes", "sub\\..\\..\\..\\x", P::Unknown, P::Unknown, ""},
        {"dot dot inside", "a/b/../c", P::Unknown, P::Unknown, ""},
        {"rooted", "/abs", P::AsItStands, P::AsItStands, "abs"},
        {"rooted with a backslash", "\\back\\x", P::AsItStands, P::AsItStands, "back/x"},
        {"empty", "", P::CannotCreate, P::CannotCreate, ""},
        {"folder only", "dir/", P::CannotCreate, P::CannotCreate, ""},
        {"folder only with a backslash", "dir\\", P::CannotCreate, P::CannotCreate, ""},
        {"control bytes",
         "a\x01"
         "b\x1F"
         "c",
         P::AsItStands, P::Unknown,
         "a\x01"
         "b\x1F"
         "c"},
        {"tab", "tab\there", P::AsItStands, P::Unknown, "tab\there"},
        {"delete byte", "del\x7F", P::AsItStands, P::AsItStands, "del\x7F"},
        {"not UTF-8", "caf\xE9/\xFF\xFE\x80.bin", P::AsItStands, P::AsItStands,
         "caf\xE9/\xFF\xFE\x80.bin"},
        {"part of 255 bytes", std::string(255, 'n'), P::AsItStands, P::Unknown,
         std::string(255, 'n')},
        {"part of 256 bytes", std::string(256, 'n'), P::Unknown, P::Unknown, ""},
        {"long folder part", "dir/" + std::string(256, 'f') + "/x", P::Unknown, P::Unknown, ""},
        {"long path below the limit", Repeated(std::string(200, 'p'), 15, "f"), P::AsItStands,
         P::Unknown, Repeated(std::string(200, 'p'), 15, "f")},
        {"path beyond PATH_MAX", Repeated(std::string(200, 'p'), 21, "f"), P::Unknown, P::Unknown,
         ""},
        {"drive relative", "C:x", P::AsItStands, P::Unknown, "C:x"},
        {"drive absolute", "C:\\x", P::AsItStands, P::Unknown, "C:/x"},
        {"colon inside", "a:b", P::AsItStands, P::Unknown, "a:b"},
        {"UNC", "\\\\server\\share\\x", P::AsItStands, P::Unknown, "server/share/x"},
        {"device path", "\\\\?\\C:\\x", P::AsItStands, P::Unknown, "?/C:/x"},
        {"trailing dot", "name.", P::AsItStands, P::Unknown, "name."},
        {"trailing space", "name ", P::AsItStands, P::Unknown, "name "},
        {"folder with a trailing dot", "dir./x", P::AsItStands, P::Unknown, "dir./x"},
        {"three dots", "...", P::AsItStands, P::Unknown, "..."},
        {"device with a space before the extension", "AUX .txt", P::AsItStands, P::Unknown,
         "AUX .txt"},
        {"console input", "conin$", P::AsItStands, P::Unknown, "conin$"},
        {"not a device: COM0", "COM0", P::AsItStands, P::AsItStands, "COM0"},
        {"not a device: LPT10", "lpt10.txt", P::AsItStands, P::AsItStands, "lpt10.txt"},
        {"not a device: CONSOLE", "CONSOLE/nul-free", P::AsItStands, P::AsItStands,
         "CONSOLE/nul-free"},
        // The folder of unknown entries is the run's own: a listed name in it could take the
        // place of an entry the base does not know.
        {"reserved folder", "__Unknown/BD906788", P::Unknown, P::Unknown, ""},
        {"reserved folder alone", "__Unknown", P::Unknown, P::Unknown, ""},
        {"reserved folder as a folder only", "__Unknown/", P::Unknown, P::Unknown, ""},
        {"reserved folder after a dot part", "./__Unknown/x", P::Unknown, P::Unknown, ""},
        {"reserved folder with backslashes", ".\\__Unknown\\x", P::Unknown, P::Unknown, ""},
        {"reserved folder after empty parts", "/.//__Unknown//x", P::Unknown, P::Unknown, ""},
        {"reserved folder in another case", "__UNKNOWN/x", P::AsItStands, P::Unknown,
         "__UNKNOWN/x"},
        {"reserved folder in lower case", "./__unknown\\x", P::AsItStands, P::Unknown,
         "__unknown/x"},
        {"reserved folder name deeper down", "data/__Unknown/x", P::AsItStands, P::AsItStands,
         "data/__Unknown/x"},
        {"longer than the reserved folder", "__Unknownx/y", P::AsItStands, P::AsItStands,
         "__Unknownx/y"},
    };
    // One row for each character that Windows forbids in file names but POSIX allows.
    for (const char reserved : std::string("<>\"|?*")) {
        const std::string name = std::string("a") + reserved + "b";
        rows.push_back(
            {std::string("reserved ") + reserved, name, P::AsItStands, P::Unknown, name});
    }
    std::vector<std::string> devices{"CON", "PRN", "AUX", "NUL"};
    // Digits 1 to 9 only: COM0 and LPT10 are ordinary names and have rows of their own in the
    // table above.
    for (char digit = '1'; digit <= '9'; ++digit) {
        devices.push_back(std::string("COM") + digit);
        devices.push_back(std::string("LPT") + digit);
    }
    for (const std::string& device : devices) {
        std::string lower = device;
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        // Lower case with the first capital restored, such as "Com1", to show that the match
        // ignores case.
        std::string mixed = lower;
        mixed[0] = device[0];
        // Five spellings per device. COM1 gives "COM1", "com1.txt", "Com1.tar.gz", "com1/x" and
        // "dir/Com1": an extension, a second extension, or a place as folder or deeper part does
        // not stop Windows from treating the name as a device.
        for (const std::string& name :
             {device, lower + ".txt", mixed + ".tar.gz", lower + "/x", "dir/" + mixed}) {
            rows.push_back({"device " + name, name, P::AsItStands, P::Unknown, name});
        }
    }
    return rows;
}

class HostileNameTest : public ::testing::TestWithParam<NameRow> {};

// Both columns are checked on every host, since the path form is an argument and no file is
// touched.
TEST_P(HostileNameTest, PureRuleOfEachPathForm) {
    const NameRow& row = GetParam();
    EXPECT_EQ(CanWriteAsItStands(row.Name, kPosixRoot.size(), PathForm::Posix),
              row.Posix != Placed::Unknown);
    EXPECT_EQ(CanWriteAsItStands(row.Name, kWindowsRoot.size(), PathForm::Windows),
              row.Windows != Placed::Unknown);
}

TEST_P(HostileNameTest, UnpackedForRealNothingChangesOutside) {
    const NameRow& row = GetParam();
#ifdef _WIN32
    const Placed placed = row.Windows;
#else
    const Placed placed = row.Posix;
#endif
    const TempFolder folder;
    // Sentinels where escaping names would land, beside and above the archive.
    fs::create_directories(folder.Path() / "deep/sibling");
    // The archive unpacks into deep/game, so "../x" would hit deep/x and "sub\..\..\..\x" the x at
    // the top. Each sentinel holds its own name, so an overwritten one changes the snapshot.
    for (const char* sentinel : {"x", "abs", "evil.txt", "deep/x", "deep/sibling/keep.txt"}) {
        testing::WriteFile(folder / sentinel, std::string("sentinel ") + sentinel);
    }
    const std::string archive = folder / "deep/game.xpac";
    const PathHash hash = PathHashOf(row.Name);
    // The second entry has a harmless name. Its file shows that the run went on after the hostile
    // one, and its absence that the run stopped there.
    testing::WriteFile(archive, BuildArchive({{hash, "hostile data", 12, 0},
                                              {PathHashOf("after.txt"), "after", 5, 0}},
                                             false));
    const fs::path outRoot = folder.Path() / "deep/game";
    // Taken before the run and without the output folder, so the comparison afterwards covers the
    // sentinels, the archive itself and anything newly created beside them.
    const auto before = testing::TreeSnapshot(folder.Path(), outRoot);

    // The tested name is in the base, so a result under __Unknown comes from the name being
    // refused and not from a failed lookup.
    const NameBase base = testing::NameBaseOf({row.Name, "after.txt"});
    testing::RecordingSink sink;
    std::string error;
    try {
        UnpackArchive(archive, base, sink);
    } catch (const CannotCreateFile& caught) {
        error = caught.what();
    }

    EXPECT_EQ(testing::TreeSnapshot(folder.Path(), outRoot), before);
    // A run that fails early may leave no output folder, and walking a missing folder would throw.
    // Folders are left out of the result, so an empty one left behind does not count as a file.
    const testing::Tree files =
        fs::exists(outRoot) ? testing::FilesBelow(outRoot) : testing::Tree{};
    // Stops the test here if nothing was reported, because the cases below index the first row.
    ASSERT_FALSE(sink.rows.empty());
    switch (placed) {
    case Placed::AsItStands:
        EXPECT_EQ(error, "");
        EXPECT_EQ(files, (std::map<std::string, std::string>{{row.Path, "hostile data"},
                                                             {"after.txt", "after"}}));
        // The row reports the name as listed, not the cleaned path: "./a/./b" stays so here while
        // its file is a/b.
        EXPECT_EQ(sink.rows[0].Name, row.Name);
        EXPECT_TRUE(sink.rows[0].Known);
        break;
    case Placed::Unknown:
        EXPECT_EQ(error, "");
        EXPECT_EQ(files,
                  (std::map<std::string, std::string>{
                      {"__Unknown/" + HexText8(hash), "hostile data"}, {"after.txt", "after"}}));
        // A refused name is reported just like an entry missing from the base, with the name made
        // from its hash.
        EXPECT_EQ(sink.rows[0].Name, UnknownEntryName(hash));
        EXPECT_FALSE(sink.rows[0].Known);
        break;
    case Placed::CannotCreate: {
        const std::string start =
            "Cannot create file \"" + OutRoot(archive) + EntryPath(row.Name) + "\". ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The next check demands that a reason follows the prefix.
        EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        EXPECT_GT(error.size(), start.size()) << "no reason given";
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(sink.ended, std::vector<RunOutcome>{RunOutcome::Failed});
        // The failing entry is still reported, but the run ends before after.txt gets a row.
        EXPECT_EQ(sink.rows.size(), 1u);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(OneTable, HostileNameTest, ::testing::ValuesIn(NameRows()),
                         [](const ::testing::TestParamInfo<NameRow>& row) {
                             // Test names may hold only letters, digits and underscores, which the
                             // labels do not keep to, so the index serves instead; PrintTo shows
                             // the label.
                             return "row" + std::to_string(row.index);
                         });

// The path limit applies to root plus name, the part limit to each part alone. The name here has
// 257 characters, so the longest root that fits is 3838 on POSIX and 2 on Windows; one more is
// refused. With a root of 0, a part of 255 passes and one of 256 fails on both.
TEST(CanWriteAsItStandsTest, LimitsCountTheOutputRoot) {
    const std::string part255(255, 'n');
    for (const PathForm form : {PathForm::Posix, PathForm::Windows}) {
        const std::size_t longest = LongestPathOf(form);
        const std::string name = "a/" + part255;
        EXPECT_TRUE(CanWriteAsItStands(name, longest - name.size(), form));
        EXPECT_FALSE(CanWriteAsItStands(name, longest - name.size() + 1, form));
        EXPECT_TRUE(CanWriteAsItStands(part255, 0, form));
        EXPECT_FALSE(CanWriteAsItStands(part255 + "n", 0, form));
    }
    EXPECT_EQ(LongestPathOf(PathForm::Posix), 4095u);
    EXPECT_EQ(LongestPathOf(PathForm::Windows), 259u);
}

} // namespace
} // namespace gritwheel

namespace gritwheel {
namespace {

// A listed name that spells an unknown entry's name must not write over that entry's file.
TEST(ReservedFolderTest, ListedNameAndUnknownEntryOfThatHashKeepTheirOwnFiles) {
    const TempFolder folder;
    const std::string archive = folder / "game.xpac";
    const PathHash unknown = PathHashOf("not/in/the/list.bin");
    // This name spells the place where the second entry's file belongs, but has a different hash
    // of its own. Written as it stands, it would share one path with that entry.
    const std::string impostor = "__Unknown/" + HexText8(unknown);
    testing::WriteFile(
        archive,
        BuildArchive({{PathHashOf(impostor), "listed", 6, 0}, {unknown, "unknown", 7, 0}}, false));
    // The base knows the first entry's name but not the second's, so the two reach the __Unknown
    // folder for different reasons: a refused name and a missing one.
    const NameBase base = testing::NameBaseOf({impostor, "other"});
    testing::RecordingSink sink;
    UnpackArchive(archive, base, sink);
    // Each file is named after its own entry's hash, so both contents survive.
    const std::map<std::string, std::string> files{
        {"__Unknown/" + HexText8(PathHashOf(impostor)), "listed"},
        {"__Unknown/" + HexText8(unknown), "unknown"}};
    EXPECT_EQ(testing::FilesBelow(folder.Path() / "game"), files);
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].Name, UnknownEntryName(PathHashOf(impostor)));
    EXPECT_FALSE(sink.rows[0].Known);
}

} // namespace
} // namespace gritwheel
