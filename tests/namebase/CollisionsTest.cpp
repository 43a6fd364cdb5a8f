/*
 * Runs FindCollisions over small lists with a hash that can be worked out by eye. The result is
 * flattened into pairs of hash and lines, so one comparison checks the order of hashes, the order
 * of lines and the dropping of repeats together.
 */
#include "namebase/Collisions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gritwheel {
namespace {

using Lines = std::vector<std::string_view>;

// A routine under the test's control: the hash is the length of the text after ".\".
PathHash LengthHash(const std::string& text) {
    // The prefix is checked here but left out of the length, so "dd" hashes to 2.
    EXPECT_EQ(text.substr(0, 2), ".\\");
    return static_cast<PathHash>(text.size() - 2);
}

struct CollisionCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::pair<PathHash, Lines>> expected;
};

void PrintTo(const CollisionCase& c, std::ostream* out) {
    *out << c.what;
}

class FindCollisionsTest : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(FindCollisionsTest, GivesEachSharedHashWithItsDistinctLinesInLineOrder) {
    const NameList lines(GetParam().lines);
    const std::vector<HashCollision> found = FindCollisions(lines, LengthHash);
    std::vector<std::pair<PathHash, Lines>> got;
    for (const HashCollision& collision : found) {
        got.emplace_back(collision.Hash, collision.Lines);
    }
    EXPECT_EQ(got, GetParam().expected);
}

// In the rising-order case the hashes are 2, 1, 2, 1, 1, 3. Hash 1 keeps "a" and "c" without the
// second "a", and 3 is left out because only "eee" has it.
INSTANTIATE_TEST_SUITE_P(
    Lists, FindCollisionsTest,
    ::testing::Values(CollisionCase{"empty", {}, {}},
                      CollisionCase{"no two alike", {"a", "bb", "ccc"}, {}},
                      CollisionCase{"a line twice is no collision", {"same", "same"}, {}},
                      CollisionCase{"rising hash order, repeats once",
                                    {"dd", "a", "bb", "c", "a", "eee"},
                                    {{1, {"a", "c"}}, {2, {"dd", "bb"}}}},
                      CollisionCase{"the last line counts too", {"x", "y"}, {{1, {"x", "y"}}}},
                      CollisionCase{"empty lines share the hash of .\\ alone", {"", "q", ""}, {}}));

} // namespace
} // namespace gritwheel
