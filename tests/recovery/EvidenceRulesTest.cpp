// The data's own evidence and how far a found name is trusted, on small fixtures made here.
#include "recovery/EvidenceRules.h"

#include "recovery/DataEvidence.h"
#include "recovery/Discovery.h"
#include "recovery/ListAppend.h"
#include "support/CoreFixture.h"
#include "support/FileContents.h"
#include "support/RawArchive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <unordered_map>

namespace gritwheel {
namespace {

using testing::PathHashOf;

// Checks how names are recovered for archive entries known just by their hash, and how far each
// found name is trusted. The first tests take the text helpers, the plausibility check and the
// choice of names on their own. The later ones write a small archive to a temporary folder, build
// a name base from a short list and run Discover over both. There the data of an entry whose name
// is listed supplies paths or words, and candidates made from them and from the list are matched
// against the hashes of the other entries. The results are then checked for names, rules, guesses
// and counts.
TEST(EvidenceTest, PathEndsAndFoldersOfAHarvestedPath) {
    // The leading "../" is dropped, then one folder at a time is cut from the front, longest
    // first. A game path written with extra parents can thus still match a hash.
    EXPECT_EQ(PathEnds("../assets/cars/roadster/car.xml", '/'),
              (std::vector<std::string>{"assets/cars/roadster/car.xml", "cars/roadster/car.xml",
                                        "roadster/car.xml", "car.xml"}));
    // Backslashes come out as the separator passed in, and the leading one leaves no empty first
    // part.
    EXPECT_EQ(PathEnds("\\a\\b.dds", '/'), (std::vector<std::string>{"a/b.dds", "b.dds"}));
    // The file name is dropped, then each run of neighbouring folders is given, from each start:
    // "a/" and "a/b/" from the first, "b/" from the second.
    EXPECT_EQ(FolderEnds("a/b/c.png", '/'), (std::vector<std::string>{"a/", "a/b/", "b/"}));
    EXPECT_EQ(FolderEnds("./x/y", '/'), (std::vector<std::string>{"x/"}));
}

TEST(EvidenceTest, WordsAndQuotedStringsOfAText) {
    std::vector<std::string> words;
    std::vector<std::string> quoted;
    // Words break at spaces, slashes, dots and quotes but not at an underscore, and the lone "x"
    // is too short to count. Either kind of quote encloses a string, which is passed on whole,
    // spaces included.
    CollectWords(
        "<prop name=\"lamp_a\" pos='1, 2'/> x 'sounds/engine loop.wav' \"open\nno\"",
        [&](std::string_view w) { words.emplace_back(w); },
        [&](std::string_view q) { quoted.emplace_back(q); });
    EXPECT_EQ(words, (std::vector<std::string>{"prop", "name", "lamp_a", "pos", "sounds", "engine",
                                               "loop", "wav", "open", "no"}));
    // "1, 2" holds no letter; a quote is not closed on another line.
    EXPECT_EQ(quoted, (std::vector<std::string>{"lamp_a", "sounds/engine loop.wav"}));
}

struct PlausibleCase {
    std::string Name;
    bool Plausible;
};

TEST(EvidenceTest, APlausibleNameHasTheListsExtensionsAndKindsOfByte) {
    // These two names set the measure: the extensions xml and dds in either case, and letters,
    // digits, slash, dot and underscore as the bytes in use.
    const NamePlausibility plausibility(testing::SplitLines("data/menu.xml\ngfx/Car_2.DDS\n"));
    // The refused rows each break the measure: no extension, an unlisted one (.xq, .txt), a space,
    // or a byte above ASCII.
    const PlausibleCase cases[] = {
        {"data/other.xml", true},   {"x/Y_9.dds", true},         {"a/b.XML", true},
        {"k/Bo92S4", false},        {"r/-.xq", false},           {"data/a b.xml", false},
        {"data/readme.txt", false}, {"data/caf\xE9.xml", false},
    };
    for (const PlausibleCase& c : cases) {
        EXPECT_EQ(plausibility.Plausible(c.Name), c.Plausible) << c.Name;
    }
}

TEST(EvidenceTest, APlausibleNameOfAHashBeatsItsGuessesAndIsAppendedAlone) {
    // As Discover orders them: no guess first.
    const std::vector<FoundName> found = {
        {1, "props/lamp.dds", Rule::Seen, "x", false}, {1, "k/Bo92S4", Rule::Media, "x", true},
        {2, "r/-.xq", Rule::Seen, "x", true},          {3, "a/one.dds", Rule::Seen, "x", false},
        {3, "a/two.dds", Rule::Seen, "x", false},
    };
    // Hash 1 has one plausible name beside a guess, so it is decided.
    EXPECT_TRUE(Decides(found, 0, 2));
    // A guess that is alone on its hash decides it too, though it is still not appended below.
    EXPECT_TRUE(Decides(found, 2, 3));
    // Two plausible names on hash 3 leave no way to choose.
    EXPECT_FALSE(Decides(found, 3, 5));
    // The last argument accepts made names as well, and even then the guess "r/-.xq" stays out.
    const AppendChoice choice = ChooseNamesToAppend(found, testing::SplitLines(""), true);
    EXPECT_EQ(choice.Names, (std::vector<std::string>{"props/lamp.dds"}));
    // The list holds two guesses but the count is 1.
    EXPECT_EQ(choice.GuessesLeftOut, 1u);
    EXPECT_EQ(choice.Conflicts, 1u);
    EXPECT_EQ(HowShown(found[1]), "guess/media");
    EXPECT_EQ(HowShown(found[0]), "seen");
}

// Called straight, as the programs call it.
ConcurrentHash Routine() {
    return testing::LibraryRoutine();
}

struct RoundCase {
    unsigned Rounds;
    std::vector<std::string> Names;
};

// A folder found by a rule in one round gives its siblings' file names a new folder in the next.
TEST(EvidenceTest, ANameFoundInOneRoundUnlocksItsSiblingsInTheNext) {
    testing::TempFolder folder;
    // lamp_b and lamp_c show that a folder's name is also its file's stem, and glow.png is listed
    // under lamp_c alone. No listed name mentions lamp_a.
    const NameBase base =
        testing::NameBaseOf({"text/en.txt", "props/lamp_b/lamp_b.dds", "props/lamp_c/lamp_c.dds",
                             "props/lamp_c/glow.png", ""});
    // The first entry's name is listed, so its text can be used as evidence; it holds the word
    // lamp_a. The other two entries are the ones to be named.
    testing::WriteFile(folder / "game.xpac",
                       BuildArchive({{PathHashOf("text/en.txt"), "<prop name=\"lamp_a\"/>\n", 0, 0},
                                     {PathHashOf("props/lamp_a/lamp_a.dds"), "DDS ", 0, 0},
                                     {PathHashOf("props/lamp_a/glow.png"), "\x89PNG", 0, 0}},
                                    false));
    // Round one puts lamp_a where lamp_b stands and finds the .dds. That makes props/lamp_a/ a
    // known folder, so round two can try lamp_c's glow.png in it.
    const RoundCase cases[] = {
        {1, {"props/lamp_a/lamp_a.dds"}},
        {2, {"props/lamp_a/glow.png", "props/lamp_a/lamp_a.dds"}},
    };
    for (const RoundCase& c : cases) {
        DiscoveryRequest request;
        request.Archives = {folder / "game.xpac"};
        request.Rounds = c.Rounds;
        const DiscoveryResult result = Discover(base, Routine(), request);
        std::vector<std::string> names;
        for (const FoundName& found : result.Found) {
            EXPECT_FALSE(found.Guess) << found.Name;
            names.push_back(found.Name);
        }
        // The order of Found is not under test here, so both sides are compared sorted.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.Names) << c.Rounds << " rounds";
        EXPECT_EQ(result.Rounds, c.Rounds);
    }
}

// A new car's folder stands only inside a longer path of a translation file.
TEST(EvidenceTest, AFolderOnlyInsideALongerStringIsFoundWithItsSiblings) {
    testing::TempFolder folder;
    // The list knows car.xml and body.dds as files of a car's folder but has no roadster, so that
    // folder must come from the text.
    const NameBase base = testing::NameBaseOf(
        {"text/en.txt", "cars/pickup/car.xml", "cars/pickup/body.dds", "cars/van/body.dds", ""});
    // The text's path matches no hash as it stands. Cutting "../" and "assets/" from its front
    // gives cars/roadster/car.xml, which does, and the folder then gives body.dds.
    testing::WriteFile(folder / "game.xpac",
                       BuildArchive({{PathHashOf("text/en.txt"),
                                      "car=\"../assets/cars/roadster/car.xml\"\n", 0, 0},
                                     {PathHashOf("cars/roadster/car.xml"), "<car/>", 0, 0},
                                     {PathHashOf("cars/roadster/body.dds"), "DDS ", 0, 0}},
                                    false));
    DiscoveryRequest request;
    request.Archives = {folder / "game.xpac"};
    const DiscoveryResult result = Discover(base, Routine(), request);
    std::vector<std::string> names;
    for (const FoundName& found : result.Found) {
        names.push_back(found.Name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cars/roadster/body.dds", "cars/roadster/car.xml"}));
}

// List[0] must name the entry that holds Text, and Unknown is the single entry left without a
// name.
struct RuleCase {
    std::string What;
    std::vector<std::string> List;
    std::string Text; // the data of the list's first name
    std::string Unknown;
    Rule How;
};

TEST(EvidenceTest, EachRuleFindsItsNameOnASmallFixture) {
    // In the first row dirt.wav from snd/paula is tried in snd/ab with a capital, as Cut.wav there
    // has one. In the second, tea/tea.level and milk/milk.level suggest coffee/coffee.level. The
    // third drops the leading slash. The last two need the whole quoted string, as a space or a
    // missing extension keeps it from looking like a path; README shows that listed names may lack
    // one too.
    const RuleCase cases[] = {
        {"a sibling's file in this folder's case",
         {"snd/voice.txt", "snd/paula/dirt.wav", "snd/ab/Cut.wav", ""},
         "",
         "snd/ab/Dirt.wav",
         Rule::ListFolder},
        {"a folder's own name as the stem its siblings use",
         {"maps/list.txt", "maps/coffee/c.jpg", "maps/tea/tea.level", "maps/milk/milk.level", ""},
         "",
         "maps/coffee/coffee.level",
         Rule::WordFolder},
        {"a path written from the data's root",
         {"defs/a.xml", "textures/veg/bush.png", ""},
         "<a sprite=\"/textures/veg/grass.png\"/>",
         "textures/veg/grass.png",
         Rule::Seen},
        {"a quoted name with a space",
         {"defs/a.txt", "sounds/a b.wav", ""},
         "play 'sounds/engine loop.wav' now",
         "sounds/engine loop.wav",
         Rule::Seen},
        {"a quoted name without an extension",
         {"defs/a.txt", "README", ""},
         "open \"CHANGES\" first",
         "CHANGES",
         Rule::Seen},
    };
    for (const RuleCase& c : cases) {
        testing::TempFolder folder;
        const NameBase base = testing::NameBaseOf(c.List);
        testing::WriteFile(folder / "game.xpac",
                           BuildArchive({{PathHashOf(c.List[0]), c.Text, 0, 0},
                                         {PathHashOf(c.Unknown), "?", 0, 0}},
                                        false));
        DiscoveryRequest request;
        request.Archives = {folder / "game.xpac"};
        const DiscoveryResult result = Discover(base, Routine(), request);
        // An ASSERT would end the test at the first miss. Skipping the row lets the others run and
        // keeps Found[0] from being read when there is none.
        if (result.Found.empty()) {
            ADD_FAILURE() << "nothing found: " << c.What;
            continue;
        }
        EXPECT_EQ(result.Found[0].Name, c.Unknown) << c.What;
        EXPECT_EQ(HowText(result.Found[0].How), HowText(c.How)) << c.What;
        EXPECT_FALSE(result.Found[0].Guess) << c.What;
    }
}

// LeftOut is a lower limit, not an exact count.
struct BoundCase {
    std::uint64_t Bound;
    bool Found;
    std::uint64_t LeftOut;
};

// Thirty folders of one file each: the list-folder rule makes 900 names, the one wanted late.
TEST(EvidenceTest, EachRuleMakesAtMostTheBoundAndCountsWhatItLeftOut) {
    testing::TempFolder folder;
    std::vector<std::string> lines;
    // Folder and file numbers go together (d0/x0.dds, d1/x1.dds), so each file name is new to the
    // other 29 folders.
    for (int i = 0; i < 30; ++i) {
        lines.push_back("d" + std::to_string(i) + "/x" + std::to_string(i) + ".dds");
    }
    lines.emplace_back();
    const NameBase base = testing::NameBaseOf(lines);
    // The wanted name pairs the first folder with the last file, a pair the list does not have.
    testing::WriteFile(folder / "game.xpac",
                       BuildArchive({{PathHashOf("d0/x29.dds"), "?", 0, 0}}, false));
    // With the default bound all 900 names fit and the wanted one is found. With 100, at least 900
    // - 100 = 800 are left out, the wanted one among them.
    const BoundCase cases[] = {{kDefaultMaxCandidates, true, 0}, {100, false, 800}};
    for (const BoundCase& c : cases) {
        DiscoveryRequest request;
        request.Archives = {folder / "game.xpac"};
        request.MaxCandidates = c.Bound;
        const DiscoveryResult result = Discover(base, Routine(), request);
        // The per-rule counts are indexed by the rule's enum value.
        const std::size_t rule = static_cast<std::size_t>(Rule::ListFolder);
        EXPECT_EQ(result.Found.size(), c.Found ? 1u : 0u) << c.Bound;
        EXPECT_LE(result.TriedByRule[rule], c.Bound);
        EXPECT_GE(result.LeftOutByRule[rule], c.LeftOut) << c.Bound;
        // The bound holds for each rule on its own, not for their sum.
        for (std::size_t other = 0; other < kRuleCount; ++other) {
            EXPECT_LE(result.TriedByRule[other], c.Bound) << HowText(static_cast<Rule>(other));
        }
    }
}

struct OverlapCase {
    const char* What;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges; // offset in the data, size
    std::uint64_t Read;
};

// Bytes that entries share are read once, however their ranges overlap.
// Past its bound the evidence leaves out what no listed name looks like first (an extension or a
// kind of byte the list lacks), then the least supported and the latest; every text it leaves
// out is counted.
TEST(EvidenceTest, PastItsBoundTheLeastSupportedTextsAreLeftOutAndCounted) {
    const NameList lines(std::vector<std::string>{"cars/a/a.xml", "cars/b/b2.png", ""});
    const NamePlausibility plausibility(lines);
    EvidenceRounds evidence('/', plausibility);
    for (const std::string_view line : lines) {
        evidence.AddName(line, "list:" + std::string(line));
    }
    evidence.MarkTried();
    constexpr std::size_t kOnce = 200000;
    for (int mesh = 0; mesh < 20; ++mesh) {
        // Named by many meshes, the one plausible and the other with an extension no listed
        // name has.
        evidence.AddHarvestedPath("wheel.png", "mesh" + std::to_string(mesh),
                                  EvidenceTrust::Binary);
        evidence.AddHarvestedPath("wheel.qqq", "mesh" + std::to_string(mesh),
                                  EvidenceTrust::Binary);
    }
    for (std::size_t i = 0; i < kOnce; ++i) {
        evidence.AddHarvestedPath("once" + std::to_string(i) + ".png", "junk" + std::to_string(i),
                                  EvidenceTrust::Binary);
    }
    std::set<std::string> whole;
    for (const std::shared_ptr<const CandidateSet>& set : evidence.NewSets()) {
        if (set->MadeBy() != Rule::HarvestFolder || set->Count() > kOnce) {
            continue;
        }
        for (std::uint64_t i = 0; i < set->Count(); ++i) {
            std::string text;
            set->AppendCandidate(i, text);
            whole.insert(std::move(text));
        }
    }
    EXPECT_TRUE(whole.contains("wheel.png"));
    EXPECT_FALSE(whole.contains("wheel.qqq"));
    // Of texts alike the latest go first.
    EXPECT_TRUE(whole.contains("once0.png"));
    const std::size_t once = static_cast<std::size_t>(
        std::count_if(whole.begin(), whole.end(),
                      [](const std::string& text) { return text.starts_with("once"); }));
    const std::uint64_t leftOut =
        evidence.TextsLeftOut()[static_cast<std::size_t>(Rule::HarvestFolder)];
    EXPECT_GT(leftOut, 0U);
    EXPECT_EQ(once + leftOut, kOnce + 1) << "kept and left out, with wheel.qqq";
}

// Bytes that entries share are read once, however their ranges overlap.
TEST(EvidenceTest, BytesThatEntriesShareAreReadOnce) {
    // The longest string, as UTF-16: what is read again before a new part.
    constexpr std::uint64_t kCrossing = 2 * 255;
    // kCrossing is 510 bytes. In the second row one byte is new, and the 510 before it are read
    // again in case a string crosses the join: 4096 + 510 + 1 = 4607. In the last row the gap from
    // 100 to 3000 is widened to 0 to 3510, and the one from 3100 to 4096 starts at 2590. With the
    // first 200 bytes that makes 200 + 3510 + 1506 = 5216.
    const OverlapCase cases[] = {
        {"one range twice", {{0, 4096}, {0, 4096}}, 4096},
        {"ranges one byte apart", {{0, 4096}, {0, 4097}}, 4096 + kCrossing + 1},
        {"a range inside another", {{0, 4096}, {100, 50}}, 4096},
        {"ranges apart", {{0, 100}, {200, 100}}, 200},
        {"a range over two, read in its gaps",
         {{0, 100}, {3000, 100}, {0, 4096}},
         200 + (3000 + kCrossing) + (4096 - (3100 - kCrossing))},
    };
    for (const OverlapCase& c : cases) {
        testing::TempFolder folder;
        std::vector<XpacEntry> records;
        // Entry offsets count from the start of the file, so the data begins after the header and
        // all the records.
        const auto data =
            static_cast<std::uint32_t>(kXpacHeaderSize + c.Ranges.size() * kXpacEntrySize);
        for (std::size_t i = 0; i < c.Ranges.size(); ++i) {
            XpacEntry entry;
            // Each record gets a hash of its own, so two records with the same range are still two
            // entries.
            entry.NameHash = static_cast<PathHash>(i + 1);
            entry.DataOffset = data + c.Ranges[i].first;
            entry.DataSize = c.Ranges[i].second;
            records.push_back(entry);
        }
        // The filler must reach past the largest range, which ends at 4097, or reads would be cut
        // short and the sums would not hold.
        testing::WriteFile(
            folder / "game.xpac",
            testing::RawArchive(static_cast<std::uint32_t>(records.size()), records) +
                std::string(8192, 'x'));
        DiscoveryRequest request;
        request.Archives = {folder / "game.xpac"};
        const DiscoveryResult result =
            Discover(testing::NameBaseOf({"a/b.txt", ""}), Routine(), request);
        EXPECT_EQ(result.BytesRead, c.Read) << c.What;
    }
}

// A plausible name and a junk one (an extension no listed name has) with one hash, found by
// trying names of both kinds until two meet; made once.
const std::pair<std::string, std::string>& PlausibleAndJunkOfOneHash() {
    // A function's static is set up on the first call, so the search is paid for once.
    static const std::pair<std::string, std::string> pair = [] {
        std::unordered_map<PathHash, std::uint32_t> plausible;
        // The loop has no limit and ends when a junk name meets a stored hash. By the birthday
        // effect that takes steps in the order of the square root of the number of hash values.
        for (std::uint32_t i = 0;; ++i) {
            const std::string name = "twin/n" + std::to_string(i) + ".dds";
            // emplace keeps the first number if two plausible names share a hash; either would do.
            plausible.emplace(PathHashOf(name), i);
            const std::string junk = "twin/j" + std::to_string(i) + ".qz";
            const auto match = plausible.find(PathHashOf(junk));
            if (match != plausible.end()) {
                return std::make_pair("twin/n" + std::to_string(match->second) + ".dds", junk);
            }
        }
    }();
    return pair;
}

TEST(EvidenceTest, APlausibleNameBeatsAJunkOneOfItsHash) {
    const auto& [plausible, junk] = PlausibleAndJunkOfOneHash();
    ASSERT_EQ(PathHashOf(plausible), PathHashOf(junk));
    testing::TempFolder folder;
    // The listed .dds makes the twin's extension a known one, and no listed name ends in .qz.
    const NameBase base = testing::NameBaseOf({"defs/a.txt", "twin/old1.dds", ""});
    // The junk name comes first in the text, so its second place in Found cannot be owed to the
    // order of reading.
    testing::WriteFile(folder / "game.xpac", BuildArchive({{PathHashOf("defs/a.txt"),
                                                            junk + " " + plausible + "\n", 0, 0},
                                                           {PathHashOf(plausible), "DDS ", 0, 0}},
                                                          false));
    DiscoveryRequest request;
    request.Archives = {folder / "game.xpac"};
    const DiscoveryResult result = Discover(base, Routine(), request);
    // The lines below index both results, so the test must stop here if one is missing.
    ASSERT_EQ(result.Found.size(), 2u);
    EXPECT_EQ(result.Found[0].Name, plausible);
    EXPECT_FALSE(result.Found[0].Guess);
    EXPECT_EQ(result.Found[1].Name, junk);
    EXPECT_TRUE(result.Found[1].Guess);
    EXPECT_EQ(HowShown(result.Found[1]), "guess/seen");
    // The hash has two names but just one that is no guess, which settles it.
    EXPECT_EQ(result.Undecided, 0u);
    // Made names are not accepted here, yet the plausible one goes in because it was seen in the
    // data. The junk one does not count as a conflict.
    const AppendChoice choice = ChooseNamesToAppend(result.Found, base.Lines, false);
    EXPECT_EQ(choice.Names, (std::vector<std::string>{plausible}));
    EXPECT_EQ(choice.Conflicts, 0u);
}

} // namespace
} // namespace gritwheel
