// The usage guide's examples of finding names are what the companion prints: each "$ xpac ..."
// line of them is run, in order, on the archive, list and program the guide describes, and what
// follows it in the guide is compared with the output ("..." stands for lines left out).
#include "CompanionFolder.h"
#include "support/CoreFixture.h"
#include "support/FileContents.h"
#include "tools/ArchiveBuilder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using gritwheel::BuildArchive;
using gritwheel::testing::PathHashOf;
using gritwheel::testing::ReadFile;
using gritwheel::testing::WriteFile;

// Where the guide's examples keep their files.
constexpr const char* kGuideFolder = "/home/me/gritwheel";

struct Example {
    std::vector<std::string> Arguments;
    std::vector<std::string> Shown;
};

// The examples of the guide's block that starts with `first`: a command after "$ xpac ", then
// the lines shown for it, each without the block's indent.
std::vector<Example> ExamplesFrom(const std::string& guide, const std::string& first) {
    std::vector<Example> examples;
    std::istringstream lines(guide);
    std::string line;
    bool inBlock = false;
    while (std::getline(lines, line)) {
        if (!inBlock && line != "    $ " + first) {
            continue;
        }
        if (!line.starts_with("    ")) {
            break;
        }
        inBlock = true;
        const std::string text = line.substr(4);
        if (text.starts_with("$ xpac ")) {
            Example example;
            std::istringstream words(text.substr(7));
            for (std::string word; words >> word;) {
                example.Arguments.push_back(word);
            }
            examples.push_back(std::move(example));
        } else {
            examples.back().Shown.push_back(text);
        }
    }
    return examples;
}

// Whether `output`'s lines are `shown`, where a line "..." stands for any lines.
bool Matches(const std::vector<std::string>& shown, const std::string& output) {
    std::vector<std::string> got;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        got.push_back(line);
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == "...") {
            // The rest of the shown lines end the output.
            const std::size_t rest = shown.size() - i - 1;
            if (got.size() < at + rest) {
                return false;
            }
            at = got.size() - rest;
            continue;
        }
        if (at >= got.size() || got[at] != shown[i]) {
            return false;
        }
        ++at;
    }
    return at == got.size();
}

class UsageExamples : public gritwheel::testing::CompanionFolder {
protected:
    // The game of the guide: a list of six names, an archive of ten entries of which two are
    // listed, and the game's program, which names one entry.
    void WriteTheGuidesGame() {
        WriteFile(folder_ / "names.list",
                  "data/menu.xml\ndata/cars/roadster.dds\ndata/tracks/track_01.trk\n"
                  "sound/engine.wav\nmusic/theme.ogg\nconfig/game.cfg\n\n");
        const std::string menu = "<menu><item file=\"data/secret/hidden.xml\"/>"
                                 "<item file=\"gfx/ui/MENU_BG.dds\"/></menu>\n";
        // A model whose bytes name a sound in UTF-16 and a sibling texture.
        const std::string roadster =
            std::string("\x00\x01\x02\x03", 4) + gritwheel::testing::Utf16("sound\\horn.wav") +
            std::string("\xFF\xFE", 2) + "pickup.dds" + std::string("\x00\x9C", 2);
        WriteFile(folder_ / "game.xpac",
                  BuildArchive({{PathHashOf("data/menu.xml"), menu, 0, 0},
                                {PathHashOf("data/cars/roadster.dds"), roadster, 0, 0},
                                {PathHashOf("data/secret/hidden.xml"), "", 0, 0},
                                {PathHashOf("gfx/ui/menu_bg.dds"), "DDS ", 0, 0},
                                {PathHashOf("sound/horn.wav"), "RIFF", 0, 0},
                                {PathHashOf("data/cars/pickup.dds"), "DDS ", 0, 0},
                                {PathHashOf("data/tracks/track_07.trk"), "", 0, 0},
                                {PathHashOf("sound/engine.ogg"), "OggS", 0, 0},
                                {PathHashOf("tools/only/in_exe.cfg"), "", 0, 0},
                                {0x12345678, "nothing names me", 0, 0}},
                               false));
        WriteFile(folder_ / "game.exe",
                  std::string("MZ\x90\0", 4) + "tools/only/in_exe.cfg" + std::string(3, '\0'));
    }

    // The output as the guide shows it: its folder for this one.
    std::string AsInTheGuide(std::string output) const {
        const std::string here = folder_.string();
        for (std::size_t at = output.find(here); at != std::string::npos;
             at = output.find(here, at)) {
            output.replace(at, here.size(), kGuideFolder);
        }
        return output;
    }
};

TEST_F(UsageExamples, FindingNamesShowsWhatTheCompanionPrints) {
    WriteTheGuidesGame();
    const std::string guide = ReadFile(std::string(USAGE_GUIDE));
    const std::vector<Example> examples =
        ExamplesFrom(guide, "xpac unknown --names names.list game.xpac");
    ASSERT_EQ(examples.size(), 4U) << "the guide's block of finding names is not where it was";
    for (const Example& example : examples) {
        const gritwheel::testing::ProcessResult result = Run(example.Arguments);
        ASSERT_EQ(result.Status, 0) << result.Err;
        // A table's summary follows its rows on standard output; the progress line is left out
        // off a terminal.
        const std::string output = AsInTheGuide(result.Out + result.Err);
        std::string shown;
        for (const std::string& line : example.Shown) {
            shown += line + "\n";
        }
        EXPECT_TRUE(Matches(example.Shown, output))
            << "xpac " << example.Arguments[0] << " ...: the guide shows\n"
            << shown << "and the companion prints\n"
            << output;
    }
}

TEST(UsageExampleMatch, DotsStandForAnyLinesAndNothingElseDiffers) {
    EXPECT_TRUE(Matches({"a", "b"}, "a\nb\n"));
    EXPECT_TRUE(Matches({"...", "z"}, "a\nb\nz\n"));
    EXPECT_TRUE(Matches({"...", "z"}, "z\n"));
    EXPECT_FALSE(Matches({"a", "b"}, "a\nb\nc\n"));
    EXPECT_FALSE(Matches({"a", "b"}, "a\nc\n"));
    EXPECT_FALSE(Matches({"...", "z"}, "a\nb\n"));
}

} // namespace
