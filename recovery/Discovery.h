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

struct DiscoveryRequest {
    std::vector<std::string> Archives;
    // Files, or folders whose files are read, for example the game's program or its scripts.
    std::vector<std::string> FromPaths;
    unsigned Threads = 1;
    CandidateSearch::ProgressShown Progress;
};

// One name found for an unknown hash. The source is "ARCHIVE:ENTRY" for a string in an entry's
// data, the file's path for one from a --from file, "list:LINE" for a name made from the list.
struct FoundName {
    PathHash Hash = 0;
    std::string Name;
    Rule How = Rule::Seen;
    std::string Source;
};

struct DiscoveryResult {
    std::size_t UnknownHashes = 0;
    std::uint64_t Tried = 0;
    std::array<std::uint64_t, kRuleCount> TriedByRule{};
    // By hash; a hash's names seen ones first, each name once with its first source.
    std::vector<FoundName> Found;
    // Hashes that got more than one name.
    std::size_t Undecided = 0;
};

// The false matches that chance alone gives: candidates x hashes / 2^32.
double ChanceMatches(std::uint64_t candidates, std::size_t hashes);

// The hashes of the archives' entries that the base does not know, each once, sorted. Raises
// ArchiveRejected and the archive reader's errors.
std::vector<PathHash> UnknownHashesOf(const std::vector<std::string>& archives,
                                      const NameBase& base);

// Harvests strings from every entry of the archives and from the --from files, makes the list's
// candidates, and tries them all against the archives' unknown hashes. Memory holds the list,
// what its rules are made from, the unknown hashes and one read buffer, whatever the archives'
// size. Raises ArchiveRejected, CannotOpenFile and the stream errors.
DiscoveryResult Discover(const NameBase& base, const ConcurrentHash& hash,
                         const DiscoveryRequest& request);

} // namespace gritwheel
