// What discovery keeps on the heap does not grow with the archive: 48 MiB of distinct
// path-like strings are searched within 6 MiB, measured by the allocator in a child.
#include "recovery/Discovery.h"
#include "support/CoreFixture.h"
#include "support/HeapInUse.h"

#include <atomic>
#include <gtest/gtest.h>

namespace gritwheel {
namespace {

// The archive's data is eight times the bound, so that holding it, or the strings found in it,
// cannot pass.
constexpr std::size_t kHeldAtMost = 6 << 20;
constexpr std::size_t kDataBytes = 48 << 20;

TEST(DiscoveryMemoryTest, HoldsNeitherTheArchiveNorWhatWasHarvested) {
    const testing::TempFolder folder;
    {
        std::vector<BuiltEntry> entries;
        for (int e = 0; e < 8; ++e) {
            std::string data;
            data.reserve(kDataBytes / 8 + 64);
            for (std::size_t i = 0; data.size() < kDataBytes / 8; ++i) {
                data += "level" + std::to_string(e) + "/part" + std::to_string(i) + ".mdl ";
            }
            entries.push_back({static_cast<PathHash>(0x1000 + e), std::move(data), 0, 0});
        }
        testing::WriteFile(folder / "big.xpac", BuildArchive(entries, false));
    }
    const NameBase base = testing::NameBaseOf({"data/menu.xml", "levels/readme.txt"});
    const testing::ChildReport report = testing::RunInChild([&] {
        std::atomic<std::size_t> peak{0};
        std::atomic<std::size_t> calls{0};
        const std::size_t before = testing::HeapInUse();
        DiscoveryRequest request;
        request.Archives = {folder / "big.xpac"};
        request.Threads = 4;
        const DiscoveryResult result = Discover(
            base,
            [&](const std::string& text) {
                if (calls.fetch_add(1, std::memory_order_relaxed) % 4096 == 0) {
                    const std::size_t now = testing::HeapInUse();
                    std::size_t seen = peak.load();
                    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                    }
                }
                return testing::LibraryHash()(text);
            },
            request);
        const std::size_t held = peak - before;
        return std::to_string(result.Tried > 4000000) + " " +
               (held <= kHeldAtMost ? "within the bound" : std::to_string(held) + " bytes held");
    });
    EXPECT_EQ(report.Text, "1 within the bound");
}

} // namespace
} // namespace gritwheel
