// The candidate names the rules make from the list and from harvested strings.
#include "recovery/CandidateRules.h"

#include <gtest/gtest.h>
#include <set>

namespace gritwheel {
namespace {

// Builds every candidate by its index. A multiset keeps repeats, so a rule that makes the same
// name twice fails the comparison. The text starts empty in each round so that no candidate
// carries the one before it.
std::multiset<std::string> Made(const CandidateSet& set) {
    std::multiset<std::string> made;
    for (std::uint64_t i = 0; i < set.Count(); ++i) {
        std::string text;
        set.AppendCandidate(i, text);
        made.insert(text);
    }
    return made;
}

// Returns the first set of the rule, or null if there is none. The pointer belongs to sets and is
// valid only as long as that vector keeps its elements.
const CandidateSet* SetOf(const std::vector<std::shared_ptr<const CandidateSet>>& sets, Rule rule) {
    for (const auto& set : sets) {
        if (set->MadeBy() == rule) {
            return set.get();
        }
    }
    return nullptr;
}

// Folders come out sorted, with their closing separator as it was written. The doubled slash in
// "/abs//y.txt" gives "/abs/" once, and a name without a folder or an empty line gives nothing.
TEST(CandidateRulesTest, FoldersAreEveryFolderPartAndItsParentsOnce) {
    const NameList lines{"data/cars/a.dds", "data/cars/b.dds", "sound\\x.wav",
                         "/abs//y.txt",     "top.txt",         ""};
    EXPECT_EQ(*FoldersOf(lines),
              (std::vector<std::string>{"/abs/", "data/", "data/cars/", "sound\\"}));
}

TEST(CandidateRulesTest, NumberRunsKeepTheirWidthAndEachRunVariesAlone) {
    const NameList lines{"data/track_01.trk", "data/track_02.trk", "lap7/x.bin"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    // Gathers from all sets of the rule, since SetOf would return only the first.
    std::multiset<std::string> made;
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
    EXPECT_EQ(made.count("data/track_5.trk"), 0u);
    EXPECT_EQ(made.count("lap0/x.bin"), 1u);
    EXPECT_EQ(made.count("lap9/x.bin"), 1u);
}

// A five-digit run alone would mean 100000 names. The rule then leaves no set at all, not an empty
// one.
TEST(CandidateRulesTest, RunsWiderThanFourDigitsAreLeftAlone) {
    const NameList lines{"frame12345.tga"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    EXPECT_EQ(SetOf(sets, Rule::NumberRun), nullptr);
}

// Two stems times three extensions make six names. The stem roadster counts once although two
// lines have it; "noext" and ".hidden" supply neither a stem nor an extension.
TEST(CandidateRulesTest, ExtensionsOfTheListGoOnEveryStem) {
    const NameList lines{"cars/roadster.dds", "cars/roadster.car", "sky.tga", "noext", ".hidden"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    const CandidateSet* swaps = SetOf(sets, Rule::ExtensionSwap);
    ASSERT_NE(swaps, nullptr);
    EXPECT_EQ(Made(*swaps),
              (std::multiset<std::string>{"cars/roadster.car", "cars/roadster.dds",
                                          "cars/roadster.tga", "sky.car", "sky.dds", "sky.tga"}));
    // The three names of a stem lie together: 0 to 2 are roadster and 3 to 5 are sky, so index 4
    // leads back to the line sky.tga.
    EXPECT_EQ(swaps->SourceOf(4), "list:sky.tga");
}

// The folders are a/, b/ and b/c/, where b/ is present only as a parent. Two file names under
// three folders make six, and names already in the list are not left out.
TEST(CandidateRulesTest, FileNamesOfTheListGoUnderEveryFolder) {
    const NameList lines{"a/x.dds", "b/c/y.dds"};
    const auto sets = ListRuleSets(lines, FoldersOf(lines));
    const CandidateSet* moved = SetOf(sets, Rule::ListFolder);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Made(*moved), (std::multiset<std::string>{"a/x.dds", "b/x.dds", "b/c/x.dds",
                                                        "a/y.dds", "b/y.dds", "b/c/y.dds"}));
}

// Two separators, with or without the dot prefix, in given or lower case: 2 * 2 * 2 = 8. The size
// check shows that no form is repeated, and for "plain.txt" all of them fall together into one.
TEST(CandidateRulesTest, HarvestedFormsCoverBothSeparatorsTheDotPrefixAndLowerCase) {
    const auto forms = HarvestedForms(".\\Data\\Menu.xml");
    EXPECT_EQ(std::set<std::string>(forms.begin(), forms.end()),
              (std::set<std::string>{".\\Data\\Menu.xml", ".\\data\\menu.xml", "./Data/Menu.xml",
                                     "./data/menu.xml", "Data\\Menu.xml", "data\\menu.xml",
                                     "Data/Menu.xml", "data/menu.xml"}));
    EXPECT_EQ(forms.size(), 8u);
    EXPECT_EQ(HarvestedForms("plain.txt"), (std::vector<std::string>{"plain.txt"}));
}

// The name is what follows the last separator of either kind, first as written and then in lower
// case. "1.2" fails for want of a letter, "readme" for want of a dot, and a path ending in a slash
// has no name left.
TEST(CandidateRulesTest, HarvestedFileNamesNeedALetterAndADot) {
    EXPECT_EQ(HarvestedFileNames("Some/Where\\Car.DDS"),
              (std::vector<std::string>{"Car.DDS", "car.dds"}));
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
    // The folder changes fastest: with two folders, index 3 is file name 3 / 2 = 1 and folder 3 %
    // 2 = 1, which gives "b/y.dds" and the source of the second Add. The indexes used below need
    // all four candidates, so a wrong count stops the test here.
    ASSERT_EQ(set.Count(), 4u);
    std::string text;
    set.AppendCandidate(3, text);
    EXPECT_EQ(text, "b/y.dds");
    EXPECT_EQ(set.SourceOf(3), "one.xpac:e2");
    EXPECT_EQ(set.SourceOf(0), "one.xpac:e1");
}

} // namespace
} // namespace gritwheel
