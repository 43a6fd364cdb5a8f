#include "namebase/NamePattern.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct PatternCase {
    const char* Pattern;
    const char* Name;
    bool IgnoreCase;
    bool Matches;
};

const PatternCase kCases[] = {
    // Plain bytes match the whole name only.
    {"a.txt", "a.txt", false, true},
    {"a.txt", "xa.txt", false, false},
    {"a.txt", "a.txtx", false, false},
    {"", "", false, true},
    {"", "a", false, false},
    // "*" and "?" stay within a part.
    {"*.dds", "car.dds", false, true},
    {"*.dds", "cars/car.dds", false, false},
    {"cars/*", "cars/car.dds", false, true},
    {"cars/*", "cars/red/car.dds", false, false},
    {"*", "", false, true},
    {"c?r.dds", "car.dds", false, true},
    {"c?r.dds", "c/r.dds", false, false},
    {"c?r.dds", "cr.dds", false, false},
    {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
    // Fixed bytes at both ends of a run: the name must hold both, apart.
    {"ab*ba", "aba", false, false},
    {"ab*ba", "abba", false, true},
    {"a*a", "a", false, false},
    {"a*a", "aa", false, true},
    {"?*?", "x", false, false},
    {"ab*", "ab", false, true},
    {"*.dds", ".dds", false, true},
    {"*.dds", "dds", false, false},
    // "**" crosses parts; "**/" stands for any number of whole folders, none included.
    {"**", "data/cars/red/car.dds", false, true},
    {"**.dds", "data/cars/car.dds", false, true},
    {"**/car.dds", "car.dds", false, true},
    {"**/car.dds", "data/cars/car.dds", false, true},
    {"**/car.dds", "data/cars/xcar.dds", false, false},
    {"data/**/car.dds", "data/car.dds", false, true},
    {"data/**/car.dds", "data/a/b/c/car.dds", false, true},
    {"data/**/car.dds", "database/car.dds", false, false},
    {"data/**", "data/a/b", false, true},
    {"data/**", "data", false, false},
    {"data/**/*.dds", "data/cars/red/car.dds", false, true},
    {"data/**/*.dds", "data/cars/red/car.png", false, false},
    {"a**b", "a/x/b", false, true},
    // "[...]": sets, ranges, negation, "]" first, never "/", unclosed "[" as itself.
    {"car[0-9].dds", "car7.dds", false, true},
    {"car[0-9].dds", "carx.dds", false, false},
    {"car[!0-9].dds", "carx.dds", false, true},
    {"car[^0-9].dds", "car7.dds", false, false},
    {"car[abc].dds", "carb.dds", false, true},
    {"car[]x].dds", "car].dds", false, true},
    {"a[/]b", "a/b", false, false},
    {"a[!x]b", "a/b", false, false},
    {"a[b", "a[b", false, true},
    {"a[b", "ab", false, false},
    // Case: exact unless told, both sides folded, sets too.
    {"Cars/*.DDS", "cars/car.dds", false, false},
    {"Cars/*.DDS", "cars/car.dds", true, true},
    {"cars/*.dds", "CARS/CAR.DDS", true, true},
    {"car[A-C].dds", "carb.dds", true, true},
    {"car[a-c].dds", "carB.dds", true, true},
    {"car[a-c].dds", "carB.dds", false, false},
    // Bytes beyond ASCII are themselves, not folded.
    {"caf\xC9", "caf\xE9", true, false},
    {"caf?", "caf\xE9", false, true},
};

TEST(NamePatternTest, MatchesAsTheTableSays) {
    for (const PatternCase& c : kCases) {
        EXPECT_EQ(gritwheel::NamePattern(c.Pattern, c.IgnoreCase).Matches(c.Name), c.Matches)
            << "\"" << c.Pattern << "\" on \"" << c.Name << "\""
            << (c.IgnoreCase ? " ignoring case" : "");
    }
}

// The rules read straight from the pattern text, by trying every way: slow, but plainly right.
bool ReferenceMatch(std::string_view pattern, std::size_t p, std::string_view name) {
    if (p == pattern.size()) {
        return name.empty();
    }
    const std::string_view rest = pattern.substr(p);
    if (rest.starts_with("**")) {
        if ((p == 0 || pattern[p - 1] == '/') && rest.starts_with("**/")) {
            if (ReferenceMatch(pattern, p + 3, name)) {
                return true;
            }
            const std::size_t slash = name.find('/');
            return !name.empty() && name[0] != '/' && slash != std::string_view::npos &&
                   ReferenceMatch(pattern, p, name.substr(slash + 1));
        }
        return ReferenceMatch(pattern, p + 2, name) ||
               (!name.empty() && ReferenceMatch(pattern, p, name.substr(1)));
    }
    if (rest[0] == '*') {
        return ReferenceMatch(pattern, p + 1, name) ||
               (!name.empty() && name[0] != '/' && ReferenceMatch(pattern, p, name.substr(1)));
    }
    if (name.empty()) {
        return false;
    }
    const bool takes = rest[0] == '?' ? name[0] != '/' : rest[0] == name[0];
    return takes && ReferenceMatch(pattern, p + 1, name.substr(1));
}

// Every small pattern of stars, "?", "/" and two letters over every kind of small name,
// hostile ones with empty folders included.
TEST(NamePatternTest, MatchesAsTryingEveryWayDoes) {
    std::mt19937 random(20270104);
    const std::string patternBytes = "ab/*?";
    const std::string nameBytes = "ab/";
    for (int round = 0; round < 40000; ++round) {
        std::string pattern;
        for (std::size_t length = random() % 9; length > 0; --length) {
            pattern += patternBytes[random() % patternBytes.size()];
        }
        std::string name;
        for (std::size_t length = random() % 11; length > 0; --length) {
            name += nameBytes[random() % nameBytes.size()];
        }
        ASSERT_EQ(gritwheel::NamePattern(pattern, false).Matches(name),
                  ReferenceMatch(pattern, 0, name))
            << "\"" << pattern << "\" on \"" << name << "\"";
    }
}

// Runs of stars cost the matcher no more than the name's length times a few states.
TEST(NamePatternTest, LongRunsOfStarsAgainstLongNames) {
    std::string stars;
    for (std::size_t i = 0; i < gritwheel::kLongestPattern / 2; ++i) {
        stars += "*a";
    }
    const gritwheel::NamePattern pattern(stars, false);
    const std::size_t needed = gritwheel::kLongestPattern / 2;
    EXPECT_TRUE(pattern.Matches(std::string(200000, 'a')));
    EXPECT_TRUE(pattern.Matches(std::string(needed, 'a')));
    EXPECT_FALSE(pattern.Matches(std::string(needed - 1, 'a')));
    EXPECT_FALSE(pattern.Matches(std::string(100000, 'a') + "/" + std::string(100000, 'a')));
    const gritwheel::NamePattern crossing("**" + stars.substr(2), false);
    EXPECT_TRUE(crossing.Matches(std::string(100000, 'a') + "/" + std::string(needed, 'a')));
}

TEST(NamePatternTest, APatternLongerThanTheBoundIsRefusedNamingItsLength) {
    EXPECT_NO_THROW(gritwheel::NamePattern(std::string(gritwheel::kLongestPattern, '*'), false));
    std::string hostile;
    while (hostile.size() < 120 * 1024) {
        hostile += "*a";
    }
    try {
        gritwheel::NamePattern(hostile, false);
        ADD_FAILURE() << "taken";
    } catch (const gritwheel::PatternTooLong& error) {
        EXPECT_EQ(std::string(error.what()), "The name pattern \"" + hostile.substr(0, 32) +
                                                 "...\" is 122880 bytes long; a "
                                                 "pattern may be at most 4096");
    }
}

} // namespace

// A long run of stars, or of "**/", matches what a short run of the same shape matches, as
// trying every way tells.
TEST(NamePatternTest, LongRunsOfStarsMatchAsShortOnes) {
    const std::string many(gritwheel::kLongestPattern - 8, '*'); // even, as "****"
    std::string folders;
    while (folders.size() + 3 <= gritwheel::kLongestPattern - 8) {
        folders += "**/";
    }
    const std::vector<std::pair<std::string, std::string>> same = {
        {many, "****"},
        {many + ".txt", "****.txt"},
        {"a" + many + "b", "a****b"},
        {"a/" + many + "/b", "a/****/b"},
        {"a/" + many + "*/b", "a/*****/b"},
        {folders + "b", "**/**/**/b"},
        {"a/" + folders + "b", "a/**/**/b"},
        {"***a", "***a"},
    };
    const std::vector<std::string> names = {
        "",      "b",  "a/b", "ab",    "a/x/b",  "a/x/y/b", "x.txt",  "/b",      "a//b",
        "a/b/c", "b/", "ba",  "a.txt", "d/.txt", "a/xb",    "xa/b/b", "a/x/.txt"};
    for (const auto& [run, shortRun] : same) {
        const gritwheel::NamePattern runPattern(run, false);
        for (const std::string& name : names) {
            EXPECT_EQ(runPattern.Matches(name), ReferenceMatch(shortRun, 0, name))
                << shortRun << " on \"" << name << "\"";
        }
    }
}
