// What discovery keeps on the heap does not grow with the archive: 48 MiB of distinct
// path-like strings are searched within 6 MiB, and past the switch point the unknown hashes take
// the bit table of all hashes and no more, measured by the allocator in a child.
#include "recovery/Discovery.h"
#include "support/CoreFixture.h"
#include "support/HeapInUse.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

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
        return std::to_string(result.Tried > 4000000) + " " +
               testing::HeldAgainst(before, peak, kHeldAtMost);
    });
    EXPECT_EQ(report.Text, "1 within the bound");
}

// A sparse archive that declares millions of entries, all with one hash: the unknown hashes are
// kept once each, not once an entry.
TEST(DiscoveryMemoryTest, ManyEntriesOfFewHashesTakeTheMemoryOfTheHashes) {
    // 16 MiB at four bytes an entry; a count whose bytes read backwards are larger is taken as
    // written.
    constexpr std::uint32_t kEntries = (1 << 22) - 1;
    const testing::TempFolder folder;
    const std::string archive = folder / "sparse.xpac";
    {
        XpacHeader header;
        header.ThirdWord = 1;
        header.EntryCount = kEntries;
        unsigned char bytes[kXpacHeaderSize];
        EncodeHeader(header, false, bytes);
        testing::WriteFile(archive,
                           std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
        std::filesystem::resize_file(archive,
                                     kXpacHeaderSize + std::uint64_t{kEntries} * kXpacEntrySize);
    }
    const NameBase base = testing::NameBaseOf({"data/menu.xml"});
    const testing::ChildReport report = testing::RunInChild([&] {
        std::size_t peak = 0;
        std::atomic<bool> measuring{true};
        const std::size_t before = testing::HeapInUse();
        std::thread watch([&] {
            while (measuring) {
                peak = std::max(peak, testing::HeapInUse());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const WantedHashes unknown = UnknownHashesOf({archive}, base);
        measuring = false;
        watch.join();
        return std::to_string(unknown.Size()) + " " +
               testing::HeldAgainst(before, peak, kHeldAtMost);
    });
    EXPECT_EQ(report.Text, "1 within the bound");
}

// The switch point is lowered, so that half a million distinct hashes, which as a list and
// the search's copies would take some 6 MiB, show that the table is all they take.
TEST(DiscoveryMemoryTest, PastTheSwitchPointMoreHashesTakeNoMoreMemory) {
    constexpr std::size_t kSwitchAt = 1 << 12;
    // The read buffer and the table of strings harvested lately (about 2 MiB), beside the bit
    // table. Both runs are held to the same bound rather than one to the other: a sampled peak
    // only ever falls short, and on a loaded machine the short run's often did.
    constexpr std::size_t kBesideTheTable = 4 << 20;
    const testing::TempFolder folder;
    const std::vector<std::uint32_t> counts = {1 << 14, 1 << 19};
    for (const std::uint32_t count : counts) {
        std::vector<BuiltEntry> entries(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            entries[i].NameHash = 0x40000000 + i;
        }
        testing::WriteFile(folder / (std::to_string(count) + ".xpac"),
                           BuildArchive(entries, false));
    }
    const NameBase base = testing::NameBaseOf({"data/menu.xml", "data/track_01.trk"});
    const testing::ChildReport report = testing::RunInChild([&] {
        std::vector<std::size_t> held;
        std::string text;
        for (const std::uint32_t count : counts) {
            std::atomic<std::size_t> peak{0};
            std::atomic<bool> measuring{true};
            const std::size_t before = testing::HeapInUse();
            std::thread watch([&] {
                while (measuring) {
                    peak = std::max(peak.load(), testing::HeapInUse());
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            DiscoveryRequest request;
            request.Archives = {folder / (std::to_string(count) + ".xpac")};
            request.Threads = 2;
            request.BitTableFrom = kSwitchAt;
            const DiscoveryResult result = Discover(base, testing::LibraryHash(), request);
            measuring = false;
            watch.join();
            held.push_back(peak > before ? peak - before : 0);
            text += std::to_string(result.UnknownHashes) + " ";
        }
        const bool bounded = held[0] <= kHashBitTableWords * 8 + kBesideTheTable &&
                             held[1] <= kHashBitTableWords * 8 + kBesideTheTable;
        return text + (bounded ? "within the bound"
                               : std::to_string(held[0]) + " then " + std::to_string(held[1]) +
                                     " bytes held");
    });
    EXPECT_EQ(report.Text, "16384 524288 within the bound");
}

} // namespace
} // namespace gritwheel
