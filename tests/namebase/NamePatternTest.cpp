#include "namebase/NamePattern.h"

#include <gtest/gtest.h>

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

} // namespace
