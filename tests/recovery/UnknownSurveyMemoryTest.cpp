// The survey of unknown entries hands each one on as it reads it: a table of a million unknown
// entries is listed within a bound far below what keeping them would take, measured by the
// allocator in a child.
#include "recovery/UnknownSurvey.h"
#include "support/CoreFixture.h"
#include "support/HeapInUse.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

constexpr std::uint32_t kEntries = 1 << 20;
// Keeping 24 bytes an entry would take 24 MiB.
constexpr std::size_t kHeldAtMost = 2 << 20;

TEST(UnknownSurveyMemoryTest, HandsEachUnknownEntryOnAsItReadsIt) {
    const testing::TempFolder folder;
    {
        std::vector<BuiltEntry> entries(kEntries);
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            entries[i].NameHash = i;
        }
        testing::WriteFile(folder / "many.xpac", BuildArchive(entries, false));
    }
    const NameBase base = testing::NameBaseOf({"data/menu.xml"});
    const testing::ChildReport report = testing::RunInChild([&] {
        const std::size_t before = testing::HeapInUse();
        std::size_t peak = 0;
        std::uint64_t seen = 0;
        const ArchiveCoverage coverage = SurveyArchive(
            folder / "many.xpac", base, [](const ArchiveCoverage&) {},
            [&](const UnknownEntry& unknown) {
                if (unknown.Entry.NameHash == seen) {
                    ++seen;
                }
                if (seen % 4096 == 0) {
                    peak = std::max(peak, testing::HeapInUse());
                }
            });
        return std::to_string(seen) + " " + std::to_string(coverage.Entries - coverage.Named) +
               " " + testing::HeldAgainst(before, peak, kHeldAtMost);
    });
    EXPECT_EQ(report.Text,
              std::to_string(kEntries) + " " + std::to_string(kEntries) + " within the bound");
}

} // namespace
} // namespace gritwheel
