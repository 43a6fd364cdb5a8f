// Finding names for unknown hashes in archives made here, with the stand-in routine.
#include "recovery/Discovery.h"

#include "platform/FileErrors.h"
#include "recovery/CandidateRules.h"
#include "support/CoreFixture.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace gritwheel {
namespace {

using testing::PathHashOf;
using testing::TempFolder;
using testing::Utf16;

// Different numbers give different names, so the search below stores numbers and builds the text
// again only for the pair it returns.
std::string TwinName(std::uint32_t i) {
    return "twin/n" + std::to_string(i) + ".dds";
}

// Two different names with the same hash, found by trying names until two meet; made once.
const std::pair<std::string, std::string>& TwoNamesForOneHash() {
    // Built on the first call and shared by the tests of one process, as SetUp asks for it before
    // each of them.
    static const std::pair<std::string, std::string> twins = [] {
        // With 32-bit hashes spread evenly, 2^17 names make about 2^33 pairs, so some two pairs
        // are expected to meet. If none does, twice the names give four times the pairs; the loop
        // ends only when a pair is found.
        for (std::uint32_t count = 1 << 17;; count *= 2) {
            std::vector<std::pair<PathHash, std::uint32_t>> hashes;
            hashes.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                hashes.emplace_back(PathHashOf(TwinName(i)), i);
            }
            // Sorting puts equal hashes next to each other, so comparing neighbours is enough.
            // Equal hashes are ordered by number, which makes the pair the same on each run.
            std::sort(hashes.begin(), hashes.end());
            for (std::size_t i = 1; i < hashes.size(); ++i) {
                if (hashes[i].first == hashes[i - 1].first) {
                    return std::make_pair(TwinName(hashes[i - 1].second),
                                          TwinName(hashes[i].second));
                }
            }
        }
    }();
    return twins;
}

// Called straight, as the programs call it.
ConcurrentHash Routine() {
    return testing::LibraryRoutine();
}

// The names the tests treat as known, and what the rules work from: track_01 leads to track_07,
// ".ogg" from the music goes onto sound/engine, the two lamps show a folder named like its file,
// and data/cars/ is the folder for pickup.dds. No name ends in ".cfg", which one test relies on.
const std::vector<std::string> kList = {
    "data/menu.xml",    "data/cars/roadster.dds",  "data/tracks/track_01.trk",
    "sound/engine.wav", "props/lamp_b/lamp_b.dds", "props/lamp_c/lamp_c.dds",
    "music/theme.ogg"};

class DiscoveryTest : public ::testing::Test {
protected:
    // One archive that holds every way a name is found, and what must not be found.
    void SetUp() override {
        // Needed before the menu text and the archive below, which both use the pair.
        twins_ = TwoNamesForOneHash();
        // Paths inside markup, one of them in capitals though its entry is hashed in lower case. A
        // known name and one that no entry has must bring no result, and "lamp_a" is a bare word
        // that becomes a path only through the lamp folders of the list.
        const std::string menu = "<menu><item file=\"data/secret/hidden.xml\"/>"
                                 "<item file=\"gfx/ui/MENU_BG.dds\"/>"
                                 "<item file=\"data/menu.xml\"/><item file=\"no/such/entry.txt\"/>"
                                 "<prop name=\"lamp_a\"/></menu>\n" +
                                 twins_.first + " " + twins_.second + "\n";
        // A path in UTF-16 with a backslash, and a file name without a folder, between bytes that
        // are not text. The lengths are given because a string built from a plain literal would
        // end at its first zero byte.
        const std::string binary = std::string("\x00\x01\x02\x03", 4) + Utf16("sound\\horn.wav") +
                                   std::string("\xFF\xFE", 2) + "pickup.dds" +
                                   std::string("\x00\x9C", 2);
        base_ = testing::NameBaseOf(kList);
        // Thirteen entries, two of them named by the list, which leaves eleven unknown. Only the
        // first twin has an entry; the second has the same hash and so matches that entry as well.
        testing::WriteFile(folder_ / "game.xpac",
                           BuildArchive({{PathHashOf("data/menu.xml"), menu, 0, 0},
                                         {PathHashOf("data/cars/roadster.dds"), binary, 0, 0},
                                         {PathHashOf("data/secret/hidden.xml"), "", 0, 0},
                                         {PathHashOf("gfx/ui/menu_bg.dds"), "DDS ", 0, 0},
                                         {PathHashOf("sound/horn.wav"), "RIFF", 0, 0},
                                         {PathHashOf("data/cars/pickup.dds"), "DDS ", 0, 0},
                                         {PathHashOf("data/tracks/track_07.trk"), "", 0, 0},
                                         {PathHashOf("sound/engine.ogg"), "OggS", 0, 0},
                                         {PathHashOf("tools/only/in_exe.cfg"), "", 0, 0},
                                         {PathHashOf(twins_.first), "twin", 0, 0},
                                         {PathHashOf("props/lamp_a/lamp_a.dds"), "DDS ", 0, 0},
                                         {PathHashOf("junk/in/image.dds"),
                                          "\x89PNG\r\n\x1A\n junk/in/image.dds", 0, 0},
                                         {0x12345678, "nothing names me", 0, 0}},
                                        false));
        // The one place in the fixture where this path is written, so leaving the file out must
        // lose exactly this name.
        testing::WriteFile(folder_ / "game.exe", std::string("MZ\x90\0", 4) +
                                                     "tools/only/in_exe.cfg" +
                                                     std::string(3, '\0'));
    }

    // Rounds and the switch to the bit table stay at their defaults; tests that vary them fill in
    // a request themselves.
    DiscoveryResult Run(unsigned threads, bool withExe = true) {
        DiscoveryRequest request;
        request.Archives = {folder_ / "game.xpac"};
        if (withExe) {
            request.FromPaths = {folder_ / "game.exe"};
        }
        request.Threads = threads;
        return Discover(base_, Routine(), request);
    }

    // How a result cites text found inside an archive: the archive's path, a colon, the entry's
    // name.
    std::string Source(const std::string& entry) const {
        return folder_ / "game.xpac" + ":" + entry;
    }

    TempFolder folder_;
    NameBase base_;
    std::pair<std::string, std::string> twins_;
};

// What a found name must report. `Guess` is false unless a row sets it, so the two doubtful names
// stand out in the table.
struct Expected {
    std::string Name;
    Rule How;
    std::string Source;
    bool Guess = false;
};

TEST_F(DiscoveryTest, FindsEachNameByItsWayAndNothingElse) {
    const DiscoveryResult result = Run(4);
    // The image has no known name, so its source is the name made up for an unknown entry. That
    // its own text holds the right path does not lift it above a guess.
    const std::vector<Expected> expected = {
        {"data/secret/hidden.xml", Rule::Seen, Source("data/menu.xml")},
        {"gfx/ui/menu_bg.dds", Rule::Seen, Source("data/menu.xml")},
        {"sound/horn.wav", Rule::Seen, Source("data/cars/roadster.dds")},
        {"data/cars/pickup.dds", Rule::HarvestFolder, Source("data/cars/roadster.dds")},
        {"data/tracks/track_07.trk", Rule::NumberRun, "list:data/tracks/track_01.trk"},
        {"sound/engine.ogg", Rule::ExtensionSwap, "list:sound/engine.wav"},
        // No listed name ends in ".cfg"; an image's strings are chance bytes.
        {"tools/only/in_exe.cfg", Rule::Seen, folder_ / "game.exe", true},
        {"junk/in/image.dds", Rule::Media,
         Source(UnknownEntryName(PathHashOf("junk/in/image.dds"))), true},
        {"props/lamp_a/lamp_a.dds", Rule::WordFolder, Source("data/menu.xml")},
        {twins_.first, Rule::Seen, Source("data/menu.xml")},
        {twins_.second, Rule::Seen, Source("data/menu.xml")},
    };
    // Keyed by name, because results come in the order of their hashes, which is not the order of
    // the table above.
    std::map<std::string, Expected> wanted;
    for (const Expected& name : expected) {
        wanted.emplace(name.Name, name);
    }
    // Eleven names for ten hashes, as the twins share one. The equal count catches a missing name,
    // and the lookup below an unexpected one.
    ASSERT_EQ(result.Found.size(), expected.size());
    for (const FoundName& found : result.Found) {
        const auto match = wanted.find(found.Name);
        ASSERT_NE(match, wanted.end()) << "found " << found.Name;
        EXPECT_EQ(found.Hash, PathHashOf(found.Name)) << found.Name;
        EXPECT_EQ(HowText(found.How), HowText(match->second.How)) << found.Name;
        EXPECT_EQ(found.Source, match->second.Source) << found.Name;
        EXPECT_EQ(found.Guess, match->second.Guess) << found.Name;
    }
    // Eleven unknown hashes: 0x12345678 stays unknown.
    EXPECT_EQ(result.UnknownHashes, 11u);
    EXPECT_EQ(result.Undecided, 1u);
    for (std::size_t i = 1; i < result.Found.size(); ++i) {
        // Not strictly rising: the twins have equal hashes and stand next to each other.
        EXPECT_LE(result.Found[i - 1].Hash, result.Found[i].Hash);
    }
    // Each rule must have had something to try in this fixture, and the counts by rule must add up
    // to the total, so no candidate is counted twice or left out.
    std::uint64_t byRules = 0;
    for (const std::uint64_t tried : result.TriedByRule) {
        EXPECT_GT(tried, 0u);
        byRules += tried;
    }
    EXPECT_EQ(byRules, result.Tried);
}

TEST_F(DiscoveryTest, TheTwoNamesOfOneHashAreBothListedTogether) {
    const DiscoveryResult result = Run(2);
    const PathHash shared = PathHashOf(twins_.first);
    // If the pair did not share a hash, the checks below would prove nothing.
    ASSERT_EQ(shared, PathHashOf(twins_.second));
    std::vector<std::string> names;
    for (const FoundName& found : result.Found) {
        if (found.Hash == shared) {
            names.push_back(found.Name);
        }
    }
    // A hash must go on matching after its first name, or the second twin would be lost.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), twins_.second), names.end());
}

TEST_F(DiscoveryTest, WithoutTheFromFileItsNameIsNotFound) {
    const DiscoveryResult result = Run(2, false);
    for (const FoundName& found : result.Found) {
        EXPECT_NE(found.Name, "tools/only/in_exe.cfg");
    }
    // The eleven of the full run less the one that stands only in game.exe.
    EXPECT_EQ(result.Found.size(), 10u);
}

// How the work is shared out must not show: the counts, the order of the names and the source
// credited to each have to agree, even where several threads could reach a name in a different
// order.
TEST_F(DiscoveryTest, OneThreadOrManyFindTheSameFromTheSameSources) {
    const DiscoveryResult one = Run(1);
    const DiscoveryResult many = Run(8);
    EXPECT_EQ(one.Tried, many.Tried);
    EXPECT_EQ(one.TriedByRule, many.TriedByRule);
    ASSERT_EQ(one.Found.size(), many.Found.size());
    for (std::size_t i = 0; i < one.Found.size(); ++i) {
        EXPECT_EQ(one.Found[i].Name, many.Found[i].Name);
        EXPECT_EQ(one.Found[i].Source, many.Found[i].Source);
    }
}

// Everything a run reports, one line a name after the counts.
std::string RowsOf(const DiscoveryResult& result) {
    // Seventeen digits tell any two different doubles apart; std::to_string would stop at six
    // decimals and could hide a difference.
    std::ostringstream chance;
    chance.precision(17);
    chance << result.Chance;
    std::string rows = std::to_string(result.UnknownHashes) + " unknown, " +
                       std::to_string(result.Tried) + " tried, " +
                       std::to_string(result.Undecided) + " undecided, " +
                       std::to_string(result.Rounds) + " rounds, chance " + chance.str() + "\n";
    for (const FoundName& found : result.Found) {
        rows += std::to_string(found.Hash) + " " + found.Name + " " + HowShown(found) + " " +
                found.Source + " " + std::to_string(found.Support) + "\n";
    }
    return rows;
}

TEST_F(DiscoveryTest, TheUnknownHashesInABitTableFindWhatTheListFinds) {
    struct Row {
        unsigned Rounds;
        unsigned Threads;
    };
    // One thread, several threads and several rounds. Later rounds matter here because they search
    // again after earlier finds.
    for (const Row row : {Row{1, 1}, Row{1, 4}, Row{3, 2}}) {
        DiscoveryRequest request;
        request.Archives = {folder_ / "game.xpac"};
        request.FromPaths = {folder_ / "game.exe"};
        request.Rounds = row.Rounds;
        request.Threads = row.Threads;
        const DiscoveryResult listed = Discover(base_, Routine(), request);
        // Two empty results would compare equal, so the reference run must have found something
        // first.
        ASSERT_GT(listed.Found.size(), 5u);
        // Both values lie below the eleven unknown hashes, so the table is in use from the start
        // or after the first few; the reference run keeps the default.
        for (const std::size_t from : {std::size_t{0}, std::size_t{4}}) {
            request.BitTableFrom = from;
            EXPECT_EQ(RowsOf(Discover(base_, Routine(), request)), RowsOf(listed))
                << row.Rounds << " rounds, " << row.Threads << " threads, table from " << from;
        }
    }
}

TEST(WantedHashesTest, EachHashOnceAndRemovedAlikeInBothForms) {
    // Nine values, six of them different. 63 and 64 lie on either side of a 64-bit word boundary;
    // 0, 2^31 and 0xFFFFFFFF are the ends of the range and the top bit.
    const std::vector<PathHash> added = {7, 0xFFFFFFFF, 7, 0, 64, 63, 0xFFFFFFFF, 1u << 31, 64};
    for (const std::size_t from : {kDefaultBitTableFrom, std::size_t{3}, std::size_t{0}}) {
        WantedHashes wanted(from);
        for (const PathHash hash : added) {
            wanted.Add(hash);
        }
        // Comes after the last Add and before the form, the size or the contents are asked for.
        wanted.Settle();
        // Six hashes pass the limits 3 and 0 but not the default, so the same checks run on both
        // forms.
        EXPECT_EQ(wanted.InBitTable(), from < 6) << from;
        EXPECT_EQ(wanted.Size(), 6u) << from;
        // 5 was never added, so only two of the three go and 6 becomes 4; an absent hash must not
        // lower the size.
        wanted.Remove({64, 5, 0xFFFFFFFF});
        EXPECT_EQ(wanted.Size(), 4u) << from;
        std::string kept;
        // Asks also for 5 and 65, which were never added, and for 64 and 0xFFFFFFFF, which were
        // removed. 65 would show a bit set beside the right one.
        for (const PathHash hash : {0u, 5u, 7u, 63u, 64u, 65u, 1u << 31, 0xFFFFFFFFu}) {
            kept += wanted.Contains(hash) ? std::to_string(hash) + " " : "";
        }
        EXPECT_EQ(kept, "0 7 63 2147483648 ") << from;
    }
}

TEST_F(DiscoveryTest, AFolderGivenWithFromIsReadFileByFile) {
    DiscoveryRequest request;
    request.Archives = {folder_ / "game.xpac"};
    // Only the path is noted here; the folder is created below, before Discover reads it.
    request.FromPaths = {folder_ / "scripts"};
    std::filesystem::create_directories(folder_.Path() / "scripts" / "deep");
    // One folder further down, so the walk has to go into subfolders. With game.exe left out of
    // the request, this script is the only place that names the entry.
    testing::WriteFile(folder_ / "scripts/deep/a.lua", "dofile('tools/only/in_exe.cfg')");
    const DiscoveryResult result = Discover(base_, Routine(), request);
    const auto found =
        std::find_if(result.Found.begin(), result.Found.end(),
                     [](const FoundName& f) { return f.Name == "tools/only/in_exe.cfg"; });
    ASSERT_NE(found, result.Found.end());
    // The source is the file that held the text, not the folder that was given.
    EXPECT_EQ(found->Source, folder_ / "scripts/deep/a.lua");
}

TEST(DiscoveryNothingTest, NoNameForAKnownOrAnAbsentHash) {
    TempFolder folder;
    const NameBase base = testing::NameBaseOf(kList);
    // Every entry known: nothing is tried at all.
    testing::WriteFile(
        folder / "known.xpac",
        BuildArchive({{PathHashOf("data/menu.xml"), "sound/engine.wav x/y.dds", 0, 0}}, false));
    DiscoveryRequest request;
    request.Archives = {folder / "known.xpac"};
    DiscoveryResult result = Discover(base, Routine(), request);
    EXPECT_EQ(result.UnknownHashes, 0u);
    // The entry's text does hold paths, so zero shows that the search is skipped when there is
    // nothing to look for.
    EXPECT_EQ(result.Tried, 0u);
    EXPECT_TRUE(result.Found.empty());

    // An unknown hash that nothing names, beside data full of names that are known or absent.
    testing::WriteFile(folder / "absent.xpac",
                       BuildArchive({{PathHashOf("data/menu.xml"),
                                      "data/menu.xml sound/engine.wav not/in/archive.dds", 0, 0},
                                     {0x0BADF00D, "music/theme.ogg", 0, 0}},
                                    false));
    request.Archives = {folder / "absent.xpac"};
    result = Discover(base, Routine(), request);
    EXPECT_EQ(result.UnknownHashes, 1u);
    // Unlike the first archive, this one is searched: candidates were tried and none was taken.
    EXPECT_GT(result.Tried, 0u);
    EXPECT_TRUE(result.Found.empty());
}

TEST(DiscoveryNothingTest, ARejectedArchiveOrAMissingFromFileEndsIt) {
    TempFolder folder;
    const NameBase base = testing::NameBaseOf(kList);
    testing::WriteFile(folder / "bad.xpac", std::string(8, '\x01') + std::string(16, '\0'));
    testing::WriteFile(folder / "good.xpac", BuildArchive({{1, "a/b.txt", 0, 0}}, false));
    DiscoveryRequest request;
    // The good archive comes first, so the error must end the whole run and not just skip the
    // second one.
    request.Archives = {folder / "good.xpac", folder / "bad.xpac"};
    EXPECT_THROW(Discover(base, Routine(), request), ArchiveRejected);
    // Back to the good archive alone, so that the missing file is the only cause left for an
    // error.
    request.Archives = {folder / "good.xpac"};
    request.FromPaths = {folder / "missing.exe"};
    EXPECT_THROW(Discover(base, Routine(), request), CannotOpenFile);
}

TEST(DiscoveryNothingTest, ChanceIsCandidatesTimesHashesOverTwoToTheThirtyTwo) {
    // 10^8 * 20000 / 2^32 = 2 * 10^12 / 4294967296, about 465.66 matches by chance alone.
    EXPECT_NEAR(ChanceMatches(100000000, 20000), 465.66, 0.01);
    EXPECT_DOUBLE_EQ(ChanceMatches(4294967296ull, 1), 1.0);
    EXPECT_DOUBLE_EQ(ChanceMatches(0, 5), 0.0);
}

TEST(CandidateSearchTest, ARoutinesErrorEndsTheSearchAndReachesTheCaller) {
    TextSet* texts = nullptr;
    auto set = std::make_shared<TextSet>(Rule::Seen);
    texts = set.get();
    for (int i = 0; i < 100000; ++i) {
        texts->Add("n" + std::to_string(i), "here");
    }
    CandidateSearch search(
        {1, 2, 3},
        [](const std::string& text) -> PathHash {
            // The routine is given the text with its ".\" prefix, so the comparison needs it too.
            if (text == ".\\n77777") {
                throw std::runtime_error("routine failed");
            }
            // Not among the wanted 1, 2 and 3, so no match gets in the way of the error.
            return 7;
        },
        4);
    // The routine runs on the search's threads, so its error can surface in either call; both are
    // inside the check. An exception that left a thread uncaught would end the program.
    EXPECT_THROW(
        {
            search.Add(set);
            search.Finish();
        },
        std::runtime_error);
}

TEST(CandidateSearchTest, TriesEveryCandidateOnceAndShowsProgress) {
    auto set = std::make_shared<TextSet>(Rule::Seen);
    for (int i = 0; i < 50000; ++i) {
        set->Add("n" + std::to_string(i), "here");
    }
    // Atomic because three threads call the routine. `shown` and `last` are plain, which relies on
    // progress calls not overlapping and on reading them only after Finish.
    std::atomic<int> calls{0};
    int shown = 0;
    SearchProgress last;
    CandidateSearch search(
        {PathHashOf("n49999"), PathHashOf("n0"), PathHashOf("absent")},
        [&](const std::string& text) {
            ++calls;
            // Eight characters are the prefix, "n" and five digits: 10000 to 49999, or 40000 of
            // the texts. At 20 microseconds or more each, over three threads, the search lasts at
            // least a quarter of a second, long enough for progress to be shown.
            std::this_thread::sleep_for(std::chrono::microseconds(text.size() == 8 ? 20 : 0));
            return testing::LibraryHash()(text);
        },
        3,
        [&](const SearchProgress& progress) {
            ++shown;
            last = progress;
        });
    search.ExpectBytes(1234);
    search.Add(set);
    const SearchResult result = search.Finish();
    // Together with the two names below, 50000 calls for 50000 different texts show that none was
    // skipped or repeated.
    EXPECT_EQ(calls.load(), 50000);
    EXPECT_EQ(result.Tried, 50000u);
    EXPECT_EQ(result.TriedByRule[0], 50000u);
    std::vector<std::string> names;
    for (const CandidateMatch& match : result.Matches) {
        names.push_back(match.Name);
    }
    // The threads may finish in a different order each time, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"n0", "n49999"}));
    EXPECT_GT(shown, 0);
    // The total is known from the first set on; the bytes as told.
    EXPECT_EQ(last.Queued, 50000u);
    // The last report may come before the final candidates are done, so equality is not asked for.
    EXPECT_LE(last.Tried, last.Queued);
    EXPECT_EQ(last.BytesToHarvest, 1234u);
}

} // namespace
} // namespace gritwheel
