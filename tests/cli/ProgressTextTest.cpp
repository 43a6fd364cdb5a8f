#include "cli/ProgressBar.h"

#include <gtest/gtest.h>

namespace gritwheel::cli {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

struct ProgressCase {
    const char* label;
    ProgressFigures figures;
    std::string text;
};

TEST(ProgressTextTest, ShowsTheShareOfBytesTheRateAndTheTimeLeft) {
    // The bar has 30 places and rounds down: 25 % is 7.5 places and shows 7. The time left is the
    // remaining bytes over the rate, so 300 MiB at 50 MiB/s give 0:06. With all entries done the
    // bar is full even at 390 of 400 MiB, and a total size of 0 makes the share go by entries.
    const ProgressCase cases[] = {
        {"at the start, no rate yet",
         {0, 4, 0, 400 * kMiB, 0.0},
         "[------------------------------]   0% 0.0 MiB, 0/4 entries"},
        {"inside the first entry, by its bytes",
         {0, 4, 100 * kMiB, 400 * kMiB, 2.0},
         "[#######-----------------------]  25% 100.0 MiB, 50.0 MiB/s, 0:06 left, 0/4 entries"},
        {"too early for a rate",
         {1, 4, 10 * kMiB, 400 * kMiB, 0.25},
         "[------------------------------]   2% 10.0 MiB, 1/4 entries"},
        {"hours left",
         {2, 4, 1 * kMiB, 10000 * kMiB, 1.0},
         "[------------------------------]   0% 1.0 MiB, 1.0 MiB/s, 2:46:39 left, 2/4 entries"},
        {"finished: the whole bar, nothing left",
         {4, 4, 390 * kMiB, 400 * kMiB, 3.9},
         "[##############################] 100% 390.0 MiB, 100.0 MiB/s, 4/4 entries"},
        {"size unknown: by entries",
         {3, 4, 0, 0, 1.0},
         "[######################--------]  75% 0.0 MiB, 3/4 entries"},
        {"more than the size claims: held at the whole bar",
         {3, 4, 500 * kMiB, 400 * kMiB, 1.0},
         "[##############################] 100% 500.0 MiB, 500.0 MiB/s, 3/4 entries"},
    };
    for (const ProgressCase& c : cases) {
        EXPECT_EQ(ProgressText(c.figures), c.text) << c.label;
    }
}

// pack's bar: nothing is written while the files are compared, so the bar stays empty; it then
// counts the bytes written of those to write, and is whole only when they are.
TEST(ProgressTextTest, PacksBarCountsTheBytesWrittenAlone) {
    const auto bytesOnly = [](std::uint32_t compared, std::uint32_t count, std::uint64_t bytes,
                              std::uint64_t total) {
        ProgressFigures figures{compared, count, bytes, total, 0.1};
        figures.BytesOnly = true;
        return figures;
    };
    const ProgressCase cases[] = {
        {"comparing", bytesOnly(3, 10, 0, 0),
         "[------------------------------]   0% 0.0 MiB, 3/10 files compared"},
        {"every file compared, nothing written", bytesOnly(10, 10, 0, 0),
         "[------------------------------]   0% 0.0 MiB, 10/10 files compared"},
        {"writing", bytesOnly(10, 10, 100 * kMiB, 400 * kMiB),
         "[#######-----------------------]  25% 100.0 MiB, 10/10 files compared"},
        {"written", bytesOnly(10, 10, 400 * kMiB, 400 * kMiB),
         "[##############################] 100% 400.0 MiB, 10/10 files compared"},
    };
    for (const ProgressCase& c : cases) {
        EXPECT_EQ(ProgressText(c.figures), c.text) << c.label;
    }
}

struct SearchCase {
    const char* label;
    SearchFigures figures;
    std::string text;
};

TEST(ProgressTextTest, TheSearchShowsItsTotalsAndTheTimeLeft) {
    // While candidates are still being made, the time left comes from reading alone and is a lower
    // bound: 75 MiB at 2.5 MiB/s give 0:30. Once all are made it comes from the candidates: 1000
    // left at 50 a second give 0:20.
    const SearchCase cases[] = {
        {"at the start, no time yet",
         {0, 100 * kMiB, 0, 5000, false, 0, 0.1},
         "0.0 of 100.0 MiB read, 0 of 5000 candidates tried, 0 matches"},
        {"reading: at least the reading's rest",
         {25 * kMiB, 100 * kMiB, 1000, 5000, false, 2, 10.0},
         "25.0 of 100.0 MiB read, 1000 of 5000 candidates tried, 2 matches, at least 0:30 left"},
        {"all made: by the candidates",
         {100 * kMiB, 100 * kMiB, 3000, 4000, true, 2, 60.0},
         "100.0 of 100.0 MiB read, 3000 of 4000 candidates tried, 2 matches, 0:20 left"},
        {"nothing left",
         {100 * kMiB, 100 * kMiB, 4000, 4000, true, 3, 80.0},
         "100.0 of 100.0 MiB read, 4000 of 4000 candidates tried, 3 matches"},
        {"more read than expected: held at what was read",
         {120 * kMiB, 100 * kMiB, 10, 20, false, 0, 1.0},
         "120.0 of 120.0 MiB read, 10 of 20 candidates tried, 0 matches"},
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(SearchProgressText(c.figures), c.text) << c.label;
    }
}

} // namespace
} // namespace gritwheel::cli
