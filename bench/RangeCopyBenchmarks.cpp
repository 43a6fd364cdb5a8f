// The range copy: one entry's bytes from the archive into a new file, small and large.
#include "BenchFolder.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "platform/OutputFolder.h"
#include "platform/RangeCopy.h"
#include "xpac/OutputFiles.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace gritwheel::bench {

namespace {
constexpr std::uint64_t kLargeRange = 64 << 20;

// An archive-sized source of distinct bytes, starting at an odd offset as entries do.
struct Source {
    Source() {
        std::string bytes(kLargeRange + 4096, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 131 + i / 4093);
        }
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.emplace(path);
    }
    BenchFolder folder;
    std::string path = (folder.Path() / "source.xpac").string();
    std::optional<InputFile> file;
};

Source& TheSource() {
    static Source source;
    return source;
}

// Ranges that follow each other, as a run meets them; the file is made, filled and closed
// each time and removed untimed.
void SaveSmallRanges(benchmark::State& state) {
    Source& source = TheSource();
    const std::uint64_t size = static_cast<std::uint64_t>(state.range(0));
    const std::string out = (source.folder.Path() / "small.bin").string();
    // Opened once, as a run keeps an entry's folder open.
    const OutputFolder folder = OutputFolder::AtPath(source.folder.Path().string(), out);
    ReadWindow window;
    std::uint64_t offset = 104;
    for (auto _ : state) {
        SaveEntryRange(folder, "small.bin", out, *source.file, offset, size, window);
        state.PauseTiming();
        ::unlink(out.c_str());
        offset = offset + 2 * size > source.file->Size() ? 104 : offset + size;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(SaveSmallRanges)->Arg(1024)->Arg(36 * 1024)->UseRealTime();

// The copy alone, without making a file: every range is appended to one open file.
void CopySmallRanges(benchmark::State& state) {
    Source& source = TheSource();
    const std::uint64_t size = static_cast<std::uint64_t>(state.range(0));
    std::optional<NewFile> target(std::in_place, (source.folder.Path() / "appended.bin").string());
    ReadWindow window;
    std::uint64_t offset = 104;
    std::uint64_t appended = 0;
    for (auto _ : state) {
        CopyRange(*source.file, offset, size, *target, window);
        offset = offset + 2 * size > source.file->Size() ? 104 : offset + size;
        appended += size;
        if (appended > kLargeRange) {
            state.PauseTiming();
            target.reset(); // never committed: removed
            target.emplace((source.folder.Path() / "appended.bin").string());
            appended = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(CopySmallRanges)->Arg(1024)->Arg(36 * 1024)->UseRealTime();

void SaveLargeRange(benchmark::State& state) {
    Source& source = TheSource();
    const std::string out = (source.folder.Path() / "large.bin").string();
    const std::uint64_t offset = static_cast<std::uint64_t>(state.range(0));
    const OutputFolder folder = OutputFolder::AtPath(source.folder.Path().string(), out);
    ReadWindow window;
    for (auto _ : state) {
        SaveEntryRange(folder, "large.bin", out, *source.file, offset, kLargeRange, window);
        state.PauseTiming();
        ::unlink(out.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLargeRange));
}
// An entry's usual odd offset, and a page-aligned one that the kernel copies.
BENCHMARK(SaveLargeRange)->Arg(104)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace gritwheel::bench
