// Discovery's candidate search over every core against the hash routine alone on the same cores.
#include "hashlib/HashLibrary.h"
#include "recovery/CandidateRules.h"
#include "recovery/CandidateSearch.h"

#include <benchmark/benchmark.h>
#include <thread>

namespace gritwheel::bench {

namespace {
const HashLibrary& Library() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    return library;
}

int Cores() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A list shaped like a game's: numbered parts in numbered levels, a few extensions; its rules
// make about 15.5 million candidates.
const NameList& Lines() {
    static const NameList lines = [] {
        const char* const extensions[] = {".mdl", ".dds", ".tga", ".xml", ".wav", ".ogg"};
        std::vector<std::string> made;
        for (int i = 0; i < 3000; ++i) {
            const std::string part = std::to_string(1000 + i % 997).substr(1);
            made.push_back("data/level" + std::to_string(i % 400) + "/part_0" + part +
                           extensions[i % 6]);
        }
        return NameList(made);
    }();
    return lines;
}

const std::vector<std::shared_ptr<const CandidateSet>>& Sets() {
    static const auto sets = ListRuleSets(Lines(), FoldersOf(Lines()));
    return sets;
}

std::uint64_t CandidateCount() {
    std::uint64_t count = 0;
    for (const auto& set : Sets()) {
        count += set->Count();
    }
    return count;
}

// Every 16th candidate, made once as the routine is given it: ".\" + name.
const std::vector<std::string>& SampleTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (const auto& set : Sets()) {
            for (std::uint64_t i = 0; i < set->Count(); i += 16) {
                std::string text = ".\\";
                set->AppendCandidate(i, text);
                made.push_back(std::move(text));
            }
        }
        return made;
    }();
    return texts;
}

// Hashes the sample on each of the benchmark's threads: what the cores can do at most.
void RoutineAloneOverCores(benchmark::State& state) {
    const std::vector<std::string>& texts = SampleTexts();
    const HashLibrary& library = Library();
    for (auto _ : state) {
        PathHash combined = 0;
        for (const std::string& text : texts) {
            combined ^= library.Hash(text);
        }
        benchmark::DoNotOptimize(combined);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(RoutineAloneOverCores)
    ->Threads(1)
    ->Threads(Cores())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The whole search: candidates made on demand, hashed and checked on one worker, and on one
// worker per core.
void SearchOverCores(benchmark::State& state) {
    std::vector<PathHash> wanted;
    for (PathHash i = 0; i < 20000; ++i) {
        wanted.push_back(i * 214013u + 2531011u);
    }
    const HashLibrary& library = Library();
    std::uint64_t tried = 0;
    for (auto _ : state) {
        CandidateSearch search(wanted, library.Routine(), static_cast<unsigned>(state.range(0)));
        for (const auto& set : Sets()) {
            search.Add(set);
        }
        const SearchResult result = search.Finish();
        tried += result.Tried;
        benchmark::DoNotOptimize(result.Matches.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(tried));
    state.counters["candidates"] = static_cast<double>(CandidateCount());
}
BENCHMARK(SearchOverCores)->Arg(1)->Arg(Cores())->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

} // namespace gritwheel::bench
