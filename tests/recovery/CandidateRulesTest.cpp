// The candidate names the rules make from the list and from harvested strings.
#include "recovery/CandidateRules.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace gritwheel {
namespace {

// Walks the indexes from 0 to Count() - 1 and keeps repeats, so that a candidate made twice fails
// a comparison. It holds the whole set in memory, which suits the small sets here and not those of
// FarIndexTest.
std::multiset<std::string> Made(const CandidateSet& set) {
    std::multiset<std::string> made;
    for (std::uint64_t i = 0; i < set.Count(); ++i) {
        // A new string for each index: AppendCandidate adds to what the string already holds.
        std::string text;
        set.AppendCandidate(i, text);
        made.insert(text);
    }
    return made;
}

// The first set made by `rule`, or null if there is none. The pointer is borrowed: it is good only
// as long as `sets` or another owner keeps the set alive.
const CandidateSet* SetOf(const std::vector<std::shared_ptr<const CandidateSet>>& sets, Rule rule) {
    for (const auto& set : sets) {
        if (set->MadeBy() == rule) {
            return set.get();
        }
    }
    return nullptr;
}

// Four letters for `number`, in the order of the numbers: "aaaa", "aaab", ...
std::string LettersOf(std::size_t number) {
    // Base 26 with the lowest digit last: 27 gives "aabb", 65536 gives "dsyq". Four letters tell
    // 26^4 = 456976 numbers apart; from there on they repeat.
    std::string letters(4, 'a');
    // The test reads `i` before it is lowered, so the body sees 3, 2, 1, 0 and the unsigned index
    // never goes below zero inside it.
    for (std::size_t i = letters.size(); i-- > 0; number /= 26) {
        letters[i] = static_cast<char>('a' + number % 26);
    }
    return letters;
}

TEST(CandidateRulesTest, FoldersAreEveryFolderPartAndItsParentsOnce) {
    // "data/" comes from two lines and stands once. The doubled slash gives "/abs/" alone, with
    // neither "/" nor "/abs//" beside it, and a backslash stays as written. "top.txt" and the
    // empty line have no folder part and add nothing.
    const NameList lines{"data/cars/a.dds", "data/cars/b.dds", "sound\\x.wav",
                         "/abs//y.txt",     "top.txt",         ""};
    EXPECT_EQ(*FoldersOf(lines),
              (std::vector<std::string>{"/abs/", "data/", "data/cars/", "sound\\"}));
}

TEST(CandidateRulesTest, NumberRunsKeepTheirWidthAndEachRunVariesAlone) {
    const NameList lines{"data/track_01.trk", "data/track_02.trk", "lap7/x.bin"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    std::multiset<std::string> made;
    // Gathers from each set of the rule, so the counts below hold whether the rule makes one set
    // or one for each template.
    for (const auto& set : sets) {
        if (set->MadeBy() == Rule::NumberRun) {
            const auto some = Made(*set);
            made.insert(some.begin(), some.end());
        }
    }
    // track_01 and track_02 share one template: 100 names, not 200; lap7 gives ten.
    EXPECT_EQ(made.size(), 110u);
    EXPECT_EQ(made.count("data/track_00.trk"), 1u);
    EXPECT_EQ(made.count("data/track_99.trk"), 1u);
    // The run is two digits wide, so 5 is made as "05" and not as "5".
    EXPECT_EQ(made.count("data/track_5.trk"), 0u);
    EXPECT_EQ(made.count("lap0/x.bin"), 1u);
    EXPECT_EQ(made.count("lap9/x.bin"), 1u);
}

TEST(CandidateRulesTest, RunsWiderThanFourDigitsAreLeftAlone) {
    const NameList lines{"frame12345.tga"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    // No set at all, not an empty one: five digits would mean 100000 names from a single line.
    EXPECT_EQ(SetOf(sets, Rule::NumberRun), nullptr);
}

TEST(CandidateRulesTest, ExtensionsOfTheListGoOnEveryStem) {
    // Two stems and three extensions give six names. The two roadster lines share one stem, and
    // "noext" and ".hidden" give neither a stem nor an extension.
    const NameList lines{"cars/roadster.dds", "cars/roadster.car", "sky.tga", "noext", ".hidden"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    const CandidateSet* swaps = SetOf(sets, Rule::ExtensionSwap);
    ASSERT_NE(swaps, nullptr);
    EXPECT_EQ(Made(*swaps),
              (std::multiset<std::string>{"cars/roadster.car", "cars/roadster.dds",
                                          "cars/roadster.tga", "sky.car", "sky.dds", "sky.tga"}));
    // Extensions vary fastest: 4 = 1 * 3 + 1 is the second stem with the second extension. The
    // source is the line the stem came from, whatever extension is put on it.
    EXPECT_EQ(swaps->SourceOf(4), "list:sky.tga");
}

TEST(CandidateRulesTest, FileNamesOfTheListGoUnderEveryFolder) {
    // The folders are "a/", "b/" and "b/c/", since a parent counts even when no file lies directly
    // in it: two file names under three folders give six. The listed names themselves are among
    // them.
    const NameList lines{"a/x.dds", "b/c/y.dds"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    const CandidateSet* moved = SetOf(sets, Rule::ListFolder);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Made(*moved), (std::multiset<std::string>{"a/x.dds", "b/x.dds", "b/c/x.dds",
                                                        "a/y.dds", "b/y.dds", "b/c/y.dds"}));
}

TEST(CandidateRulesTest, HarvestedFormsCoverBothSeparatorsTheDotPrefixAndLowerCase) {
    // Three choices of two: separators as written or turned to slashes, the leading dot part kept
    // or dropped, the case kept or lowered.
    const auto forms = HarvestedForms(".\\Data\\Menu.xml");
    EXPECT_EQ(std::set<std::string>(forms.begin(), forms.end()),
              (std::set<std::string>{".\\Data\\Menu.xml", ".\\data\\menu.xml", "./Data/Menu.xml",
                                     "./data/menu.xml", "Data\\Menu.xml", "data\\menu.xml",
                                     "Data/Menu.xml", "data/menu.xml"}));
    // The set above hides repeats and order; the size shows that no form comes twice.
    EXPECT_EQ(forms.size(), 8u);
    // With no separator, prefix or capital to change, the forms fall together into one.
    EXPECT_EQ(HarvestedForms("plain.txt"), (std::vector<std::string>{"plain.txt"}));
}

TEST(CandidateRulesTest, HarvestedFileNamesNeedALetterAndADot) {
    // The name starts after the last separator of either kind, and comes as written and in lower
    // case.
    EXPECT_EQ(HarvestedFileNames("Some/Where\\Car.DDS"),
              (std::vector<std::string>{"Car.DDS", "car.dds"}));
    // In turn: nothing after the last slash, no letter, no dot.
    EXPECT_TRUE(HarvestedFileNames("data/cars/").empty());
    EXPECT_TRUE(HarvestedFileNames("data/1.2").empty());
    EXPECT_TRUE(HarvestedFileNames("data/readme").empty());
}

TEST(CandidateRulesTest, UnderFoldersSetNamesItsSourcePerFileName) {
    const auto folders =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"a/", "b/"});
    UnderFoldersSet set(Rule::HarvestFolder, folders);
    set.Add("x.dds", "one.xpac:e1");
    set.Add("y.dds", "one.xpac:e2");
    // Folders vary fastest: index 3 = 1 * 2 + 1 is the second file name under the second folder.
    // The source follows the file name alone, 3 / 2 = 1, so indexes 0 and 1 share the first one.
    ASSERT_EQ(set.Count(), 4u);
    std::string text;
    set.AppendCandidate(3, text);
    EXPECT_EQ(text, "b/y.dds");
    EXPECT_EQ(set.SourceOf(3), "one.xpac:e2");
    EXPECT_EQ(set.SourceOf(0), "one.xpac:e1");
}

// 65537 of each: 65537^2 candidates, past what a 32-bit index holds; candidate 2^32 is
// 65535 * 65537 + 1.
constexpr std::size_t kPastFourBillionSide = 65537;
// The first index that needs a 33rd bit: cut to 32 bits it would be 0 and make the first candidate
// instead. The shift is done on a 64-bit value, as an int cannot be shifted that far.
constexpr std::uint64_t kFourBillionth = std::uint64_t{1} << 32;

// One kind of set with what it must give at index 2^32 and at its last index.
struct FarIndexCase {
    const char* name;
    // A function and not a finished set, so that the 65537 names are built when the test runs, not
    // when the rows are listed.
    std::function<std::shared_ptr<const CandidateSet>()> make;
    std::string atFourBillionth;
    std::string last;
    std::string lastSource;
};

// GoogleTest finds this through the namespace of the type and prints the name; without it a
// failure would show the bytes of the struct.
void PrintTo(const FarIndexCase& c, std::ostream* out) {
    *out << c.name;
}

class FarIndexTest : public ::testing::TestWithParam<FarIndexCase> {};

TEST_P(FarIndexTest, CountsAndMakesCandidatesPastFourBillion) {
    const auto set = GetParam().make();
    // 4295098369, which is 2^32 + 131073. One factor is widened first, so that the product is 64
    // bits wide even where std::size_t is not.
    ASSERT_EQ(set->Count(), std::uint64_t{kPastFourBillionSide} * kPastFourBillionSide);
    std::string text;
    set->AppendCandidate(kFourBillionth, text);
    EXPECT_EQ(text, GetParam().atFourBillionth);
    text.clear();
    set->AppendCandidate(set->Count() - 1, text);
    EXPECT_EQ(text, GetParam().last);
    EXPECT_EQ(set->SourceOf(set->Count() - 1), GetParam().lastSource);

    struct Collected : CandidateTrial {
        void Try(std::uint64_t index, const std::string& hashedText) override {
            made.emplace_back(index, hashedText);
        }
        std::vector<std::pair<std::uint64_t, std::string>> made;
    } trial;
    // The range string comes in holding the prefix, and each candidate is tried with that prefix
    // in front. The end of the range is exclusive, so exactly one call to Try is expected.
    std::string range = ".\\";
    set->TryRange(kFourBillionth, kFourBillionth + 1, range, trial);
    ASSERT_EQ(trial.made.size(), 1u);
    EXPECT_EQ(trial.made[0].first, kFourBillionth);
    EXPECT_EQ(trial.made[0].second, ".\\" + GetParam().atFourBillionth);
}

INSTANTIATE_TEST_SUITE_P(
    CandidateRulesTest, FarIndexTest,
    ::testing::Values(FarIndexCase{"ExtensionSwap",
                                   [] {
                                       std::vector<std::string> names;
                                       for (std::size_t i = 0; i < kPastFourBillionSide; ++i) {
                                           // Letters in place of digits leave no number runs in
                                           // the names, and their text order is the order of the
                                           // numbers, so sorting would not move the expected
                                           // candidates.
                                           names.push_back("s" + LettersOf(i) + ".e" +
                                                           LettersOf(i));
                                       }
                                       const NameList lines(names);
                                       const auto sets = ListRuleSets(lines, FoldersOf(lines));
                                       for (const auto& set : sets) {
                                           if (set->MadeBy() == Rule::ExtensionSwap) {
                                               // The copied pointer keeps the set alive after
                                               // `sets` is gone. `lines` ends with this call too,
                                               // so the set has to carry what it needs.
                                               return set;
                                           }
                                       }
                                       // An exception fails the test with a reason, where a null
                                       // pointer would be dereferenced by the test body.
                                       throw std::logic_error("no extension set");
                                   },
                                   "s" + LettersOf(65535) + ".e" + LettersOf(1),
                                   "s" + LettersOf(65536) + ".e" + LettersOf(65536),
                                   "list:s" + LettersOf(65536) + ".e" + LettersOf(65536)},
                      FarIndexCase{"UnderFolders",
                                   [] {
                                       std::vector<std::string> folders;
                                       for (std::size_t i = 0; i < kPastFourBillionSide; ++i) {
                                           // The folder brings its own slash: a candidate is the
                                           // folder and the file name set end to end.
                                           folders.push_back("d" + LettersOf(i) + "/");
                                       }
                                       auto set = std::make_shared<UnderFoldersSet>(
                                           Rule::HarvestFolder,
                                           std::make_shared<const std::vector<std::string>>(
                                               std::move(folders)));
                                       for (std::size_t i = 0; i < kPastFourBillionSide; ++i) {
                                           set->Add("f" + LettersOf(i), "e" + std::to_string(i));
                                       }
                                       return std::shared_ptr<const CandidateSet>(std::move(set));
                                   },
                                   "d" + LettersOf(1) + "/f" + LettersOf(65535),
                                   "d" + LettersOf(65536) + "/f" + LettersOf(65536), "e65536"}),
    [](const ::testing::TestParamInfo<FarIndexCase>& row) { return std::string(row.param.name); });

TEST(CandidateRulesTest, AnIndexPastTheEndOfEverySetIsRefused) {
    // Chosen so that each list rule has something to work on: a digit run, two extensions and two
    // folders.
    const NameList lines{"a/track_01.dds", "b/sky.tga"};
    auto sets = ListRuleSets(lines, FoldersOf(lines));
    auto seen = std::make_shared<TextSet>(Rule::Seen);
    seen->Add("x.dds", "one.xpac:e1");
    sets.push_back(seen);
    ASSERT_EQ(sets.size(), 4u); // numbers, extensions, list folders and the seen texts
    for (const auto& set : sets) {
        // The checks are the same for each set, so a failure has to say which rule it belongs to.
        SCOPED_TRACE(std::string(HowText(set->MadeBy())));
        std::string text;
        // The last valid index and the one after it, side by side, pin the bound exactly. An empty
        // set would not do here, as Count() - 1 would wrap around.
        EXPECT_NO_THROW(set->AppendCandidate(set->Count() - 1, text));
        EXPECT_THROW(set->AppendCandidate(set->Count(), text), std::out_of_range);
        EXPECT_THROW(set->SourceOf(set->Count()), std::out_of_range);
    }
}

} // namespace
} // namespace gritwheel
