#pragma once

#include "CandidateSearch.h"
#include "namebase/NameBase.h"
#include "platform/Error.h"
#include "xpac/ArchiveRejected.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel {

inline constexpr std::uint64_t kDefaultMaxCandidates = 1000000000;

// The search's threads unless told otherwise: one per core.
unsigned DefaultSearchThreadCount();

struct DiscoveryRequest {
    std::vector<std::string> Archives;
    // Files, or folders whose files are read, for example the game's program or its scripts.
    std::vector<std::string> FromPaths;
    unsigned Threads = 1;
    // Rounds of search: each one's names add their folders and file names to the next one's.
    unsigned Rounds = 1;
    // How many candidates each rule may make over all rounds, beside the harvested strings,
    // which the data bounds: a billion keeps a run within minutes even on a huge list.
    std::uint64_t MaxCandidates = kDefaultMaxCandidates;
    // Past about this many distinct unknown hashes they are kept as a bit table of all hashes.
    std::size_t BitTableFrom = kDefaultBitTableFrom;
    CandidateSearch::ProgressShown Progress;
};

// One name found for an unknown hash. The source is "ARCHIVE:ENTRY" for a string in an entry's
// data, the file's path for one from a --from file, "list:LINE" for a name made from the list.
struct FoundName {
    PathHash Hash = 0;
    std::string Name;
    Rule How = Rule::Seen;
    std::string Source;
    // From inside media data, or with an extension or a byte that no listed name has.
    bool Guess = false;
    // How many pairs of a rule and a source gave it.
    std::uint32_t Support = 1;
};

// "seen", "made/RULE", or "guess/RULE" for a guess.
std::string HowShown(const FoundName& name);

// Whether the names of one hash, found[begin] to found[end - 1] in the order Discover gives
// them, decide it: a single name, or a single one that is no guess beside guesses (the first).
bool Decides(const std::vector<FoundName>& found, std::size_t begin, std::size_t end);

struct DiscoveryResult {
    std::size_t UnknownHashes = 0;
    std::uint64_t Tried = 0;
    std::array<std::uint64_t, kRuleCount> TriedByRule{};
    // By hash; a hash's names those that are no guess first, then seen ones, each name once
    // with its first source.
    std::vector<FoundName> Found;
    // Hashes whose names do not decide them.
    std::size_t Undecided = 0;
    // The false matches chance alone gives: over the candidates that were not listed names, by
    // the hashes still wanted in their round.
    double Chance = 0;
    unsigned Rounds = 0;
    // The bytes harvested: an archive's bytes that entries share are read once.
    std::uint64_t BytesRead = 0;
    // Candidates each rule would have made beyond MaxCandidates.
    std::array<std::uint64_t, kRuleCount> LeftOutByRule{};
    // Beyond the bounds on the data's evidence, the least supported first: the texts each rule
    // would have used, and the candidates of the data's own folders.
    std::array<std::uint64_t, kRuleCount> TextsLeftOutByRule{};
    std::array<std::uint64_t, kRuleCount> WeakLeftOutByRule{};
};

// The false matches that chance alone gives: candidates x hashes / 2^32.
double ChanceMatches(std::uint64_t candidates, std::size_t hashes);

// The hashes of the archives' entries that the base does not know, each once. Raises
// ArchiveRejected and the archive reader's errors.
WantedHashes UnknownHashesOf(const std::vector<std::string>& archives, const NameBase& base,
                             std::size_t bitTableFrom = kDefaultBitTableFrom);

// Harvests strings from every entry of the archives and from the --from files, makes the list's
// candidates, and tries them all against the archives' unknown hashes. Memory holds the list,
// what its rules are made from, the unknown hashes (512 MiB at most) and one read buffer, whatever
// the archives' size. Raises ArchiveRejected, CannotOpenFile and the stream errors.
DiscoveryResult Discover(const NameBase& base, const ConcurrentHash& hash,
                         const DiscoveryRequest& request);

} // namespace gritwheel
