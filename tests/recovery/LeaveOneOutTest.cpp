// Leave one out: with every name of a game but one listed, each rule that finds that name on the
// game's archive finds it as well on the same archive grown tenfold with unrelated entries, which
// bring many strings of their own and come first in the table.
#include "recovery/CandidateRules.h"
#include "recovery/Discovery.h"
#include "support/CoreFixture.h"
#include "support/FileContents.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace gritwheel {
namespace {

using testing::PathHashOf;

struct GameEntry {
    std::string Name;
    std::string Data;
};

// Letters only, so that no number rule makes one name of another: "aab", "aac", ...
std::string Word(std::size_t i) {
    std::string word;
    for (std::size_t k = 0; k < 3; ++k, i /= 26) {
        word.insert(word.begin(), static_cast<char>('a' + i % 26));
    }
    return word;
}

// A binary mesh: vertex bytes around the texture names it uses.
std::string Mesh(const std::vector<std::string>& textures) {
    std::string data("MESH\x01\x00\x9C\xFF", 8);
    for (const std::string& texture : textures) {
        data += std::string("\x00\x10\x80\xFE", 4) + texture + std::string("\x00\x00\x7F", 3);
    }
    return data;
}

// About three thousand names in the shapes of a real game's: folders named after their files,
// files quoted in their own folder's text, numbered siblings, textures named in binary meshes,
// sounds in two formats, one file name in many folders, words of text as folders and stems.
std::vector<GameEntry> Game() {
    std::vector<GameEntry> game;
    std::string menu = "<menu>\n";
    for (std::size_t c = 0; c < 300; ++c) {
        const std::string car = "car" + Word(c);
        const std::string folder = "cars/" + car + "/";
        game.push_back({folder + car + ".xml",
                        "<car model=\"" + car + "_a.acc\" skin=\"" + car + "_skin.png\"/>\n"});
        game.push_back({folder + car + "_a.acc", Mesh({car + "_skin.png", car + "_glass.png"})});
        game.push_back({folder + car + "_skin.png", "\x89PNG\r\n\x1A\n"});
        game.push_back({folder + car + "_glass.png", "\x89PNG\r\n\x1A\n"});
        game.push_back({folder + "shadow.png", "\x89PNG\r\n\x1A\n decals/" + car + ".png"});
        game.push_back({"decals/" + car + ".png", "\x89PNG\r\n\x1A\n"});
        game.push_back({"sound/" + car + ".wav", "RIFF"});
        game.push_back({"sound/" + car + ".ogg", "OggS"});
        menu += "<item file=\"ui/" + car + "_icon.dds\"/>\n";
        game.push_back({"ui/" + car + "_icon.dds", "DDS "});
    }
    for (std::size_t t = 1; t <= 99; ++t) {
        game.push_back(
            {"tracks/track_" + std::string(t < 10 ? "0" : "") + std::to_string(t) + ".trk",
             "track"});
    }
    std::string props = "<props>\n";
    for (std::size_t p = 0; p < 200; ++p) {
        const std::string prop = "prop" + Word(p);
        props += "<prop name=\"" + prop + "\"/> <glow>" + prop + "glow</glow>\n";
        game.push_back({"props/" + prop + "/" + prop + ".dds", "DDS "});
        game.push_back({"fx/" + prop + "glow.png", "\x89PNG\r\n\x1A\n"});
    }
    game.push_back({"data/menu.xml", menu + "</menu>\n"});
    game.push_back({"data/props.xml", props + "</props>\n"});
    return game;
}

// Ten entries for each of the game's: meshes naming textures of their own and texts quoting
// meshes of their own, none of them a name of the game.
std::vector<GameEntry> Unrelated(std::size_t count) {
    std::vector<GameEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string stem = "other" + std::to_string(i);
        if (i % 2 == 0) {
            entries.push_back({"", Mesh({stem + "_skin.png"})});
        } else {
            entries.push_back({"", "<thing mesh=\"" + stem + ".acc\"/>\n"});
        }
    }
    return entries;
}

struct LeftOut {
    std::string Name;
    Rule How;
};

class LeaveOneOutTest : public ::testing::TestWithParam<LeftOut> {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        game_ = new std::vector<GameEntry>(Game());
        std::vector<BuiltEntry> small;
        for (const GameEntry& entry : *game_) {
            small.push_back({PathHashOf(entry.Name), entry.Data, 0, 0});
        }
        // The unrelated entries first, nine before each of the game's.
        const std::vector<GameEntry> unrelated = Unrelated(9 * game_->size());
        std::vector<BuiltEntry> grown;
        for (std::size_t i = 0; i < game_->size(); ++i) {
            for (std::size_t k = 9 * i; k < 9 * i + 9; ++k) {
                grown.push_back({static_cast<PathHash>(0x40000000 + k), unrelated[k].Data, 0, 0});
            }
            grown.push_back(small[i]);
        }
        testing::WriteFile(*folder_ / "small.xpac", BuildArchive(small, false));
        testing::WriteFile(*folder_ / "grown.xpac", BuildArchive(grown, false));
    }
    static void TearDownTestSuite() {
        delete game_;
        delete folder_;
    }

    // The rule that found `name` with every other name of the game listed, or nothing.
    static std::optional<Rule> FoundBy(const std::string& archive, const std::string& name) {
        std::vector<std::string> lines;
        for (const GameEntry& entry : *game_) {
            if (entry.Name != name) {
                lines.push_back(entry.Name);
            }
        }
        // The last line is never a record.
        lines.emplace_back();
        DiscoveryRequest request;
        request.Archives = {*folder_ / archive};
        request.Threads = 4;
        const DiscoveryResult result =
            Discover(testing::NameBaseOf(lines), testing::LibraryRoutine(), request);
        for (const FoundName& found : result.Found) {
            if (found.Name == name) {
                return found.How;
            }
        }
        return std::nullopt;
    }

    static testing::TempFolder* folder_;
    static std::vector<GameEntry>* game_;
};

testing::TempFolder* LeaveOneOutTest::folder_ = nullptr;
std::vector<GameEntry>* LeaveOneOutTest::game_ = nullptr;

TEST_P(LeaveOneOutTest, WhatARuleFindsOnTheGameItFindsAmongTenTimesMore) {
    const LeftOut& left = GetParam();
    const std::optional<Rule> small = FoundBy("small.xpac", left.Name);
    ASSERT_TRUE(small.has_value()) << left.Name << " is not found on the game's own archive";
    ASSERT_EQ(RuleWord(*small), RuleWord(left.How)) << left.Name;
    const std::optional<Rule> grown = FoundBy("grown.xpac", left.Name);
    ASSERT_TRUE(grown.has_value()) << left.Name << " is lost among the unrelated entries";
    EXPECT_EQ(RuleWord(*grown), RuleWord(left.How)) << left.Name;
}

// The last of each shape, whose evidence comes latest in the table.
INSTANTIATE_TEST_SUITE_P(EachRule, LeaveOneOutTest,
                         ::testing::Values(LeftOut{"ui/caraln_icon.dds", Rule::Seen},
                                           // Quoted in its own folder's text.
                                           LeftOut{"cars/caraln/caraln_a.acc", Rule::HarvestFolder},
                                           // Named in a binary mesh.
                                           LeftOut{"cars/caraln/caraln_glass.png",
                                                   Rule::HarvestFolder},
                                           LeftOut{"tracks/track_98.trk", Rule::NumberRun},
                                           LeftOut{"sound/caraln.ogg", Rule::ExtensionSwap},
                                           LeftOut{"cars/caraln/shadow.png", Rule::ListFolder},
                                           LeftOut{"decals/caraln.png", Rule::Media},
                                           LeftOut{"props/propahr/propahr.dds", Rule::WordFolder},
                                           LeftOut{"fx/propahrglow.png", Rule::WordStem}),
                         [](const ::testing::TestParamInfo<LeftOut>& param) {
                             std::string name = std::string(RuleWord(param.param.How)) + "_" +
                                                std::to_string(param.index);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace gritwheel
