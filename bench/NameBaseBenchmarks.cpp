// The name base: building its keys against the hash routine alone, and looking hashes up.
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace gritwheel::bench {

namespace {
constexpr std::size_t kListLines = 1000000;

const HashLibrary& Library() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    return library;
}

// Lines shaped like a game's list: folders of a thousand files each.
const NameList& Lines() {
    static const NameList lines = [] {
        std::vector<std::string> made;
        made.reserve(kListLines);
        for (std::size_t i = 0; i < kListLines; ++i) {
            made.push_back("data/dir" + std::to_string(i % 1000) + "/file" + std::to_string(i) +
                           ".bin");
        }
        return NameList(made);
    }();
    return lines;
}

HashRoutine Routine() {
    return [](const std::string& text) { return Library().Hash(text); };
}

// A million records per iteration: milliseconds per iteration read as nanoseconds per record.
void ReportPerRecord(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kListLines));
}

// What the build cannot avoid: the routine over ".\" + each line, the text made in one buffer.
void HashRoutineAlone(benchmark::State& state) {
    const NameList& lines = Lines();
    const HashLibrary& library = Library();
    for (auto _ : state) {
        std::string text = ".\\";
        PathHash combined = 0;
        for (const std::string_view line : lines) {
            text.resize(2);
            text += line;
            combined ^= library.Hash(text);
        }
        benchmark::DoNotOptimize(combined);
    }
    ReportPerRecord(state);
}
BENCHMARK(HashRoutineAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void NameBaseBuild(benchmark::State& state) {
    const NameList& lines = Lines();
    const HashRoutine routine = Routine();
    for (auto _ : state) {
        HashKeys keys = BuildHashKeys(lines, routine, [] {});
        benchmark::DoNotOptimize(keys);
    }
    ReportPerRecord(state);
}
BENCHMARK(NameBaseBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Hashes in the order an archive lists them, which is not the list's order; half are unknown.
void NameBaseLookup(benchmark::State& state) {
    static const HashKeys keys = BuildHashKeys(Lines(), Routine(), [] {});
    std::vector<PathHash> asked;
    for (std::size_t i = 0; i < kListLines; i += 10) {
        asked.push_back(Library().Hash(HashedText(Lines()[i])));
        asked.push_back(Library().Hash(HashedText("absent/" + std::to_string(i))));
    }
    std::shuffle(asked.begin(), asked.end(), std::mt19937(42));
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keys.FirstLine(asked[index]));
        index = index + 1 == asked.size() ? 0 : index + 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(NameBaseLookup);

} // namespace
} // namespace gritwheel::bench
