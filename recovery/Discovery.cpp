#include "Discovery.h"

#include "CandidateRules.h"
#include "DataEvidence.h"
#include "EvidenceRules.h"
#include "StringHarvester.h"
#include "platform/FilesBelow.h"
#include "platform/Fnv1a.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/PathParts.h"
#include "xpac/ArchiveReader.h"
#include "xpac/RunTexts.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_set>

namespace gritwheel {

namespace {
constexpr std::size_t kReadBlock = 1 << 20;
// Harvested candidates go to the search in sets of about this many.
constexpr std::size_t kBatchTexts = 4096;

// Remembers what was harvested lately, so that a string repeated all over an archive is tried
// once; a fixed table, so memory stays the same however much is read.
class RecentTexts {
public:
    bool Repeated(char kind, std::string_view text) {
        std::uint64_t print = Fnv64(text, FnvOn(kFnvStart, kind)) | 1;
        std::uint64_t& slot = slots_[static_cast<std::size_t>((print >> 32) % slots_.size())];
        if (slot == print) {
            return true;
        }
        slot = print;
        return false;
    }

private:
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1 << 16);
};

// Harvested strings go to the search in sets; those from text-like data are also kept, with
// their ends and folders, for the rules of every round.
class HarvestBatcher {
public:
    HarvestBatcher(CandidateSearch& search, EvidenceRounds& evidence)
        : search_(search), evidence_(evidence) {}

    void Add(std::string_view found, const std::string& source, DataKind kind) {
        const bool media = kind == DataKind::Media;
        if (recent_.Repeated(media ? 'm' : 's', found)) {
            return;
        }
        std::shared_ptr<TextSet>& set = media ? media_ : whole_;
        for (std::string& form : HarvestedForms(found)) {
            if (!recent_.Repeated(media ? 'g' : 'f', form)) {
                set->Add(std::move(form), source);
            }
        }
        if (!media) {
            evidence_.AddHarvestedPath(found, source,
                                       kind == DataKind::Text ? EvidenceTrust::Text
                                                              : EvidenceTrust::Binary);
        }
        if (set->Count() >= kBatchTexts) {
            search_.Add(std::move(set));
            set = std::make_shared<TextSet>(media ? Rule::Media : Rule::Seen);
        }
    }

    void Flush() {
        for (std::shared_ptr<TextSet>* set : {&whole_, &media_}) {
            if (!(*set)->Empty()) {
                const Rule rule = (*set)->MadeBy();
                search_.Add(std::move(*set));
                *set = std::make_shared<TextSet>(rule);
            }
        }
    }

private:
    CandidateSearch& search_;
    EvidenceRounds& evidence_;
    RecentTexts recent_;
    std::shared_ptr<TextSet> whole_ = std::make_shared<TextSet>(Rule::Seen);
    std::shared_ptr<TextSet> media_ = std::make_shared<TextSet>(Rule::Media);
};

// The byte ranges of an archive already harvested, merged: a range inside them is not read
// again, and one that reaches past them is read where it does, from a little before, so that a
// string that crosses into the new part is read whole. Memory holds the gaps between them, not
// the entries.
class RangesRead {
public:
    // The parts of [begin, end) still to read, which are taken as read.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Unread(std::uint64_t begin,
                                                                std::uint64_t end) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> parts;
        if (begin >= end) {
            return parts;
        }
        auto span = spans_.upper_bound(begin);
        if (span != spans_.begin() && std::prev(span)->second >= begin) {
            --span;
        }
        std::uint64_t from = begin;
        std::uint64_t mergedBegin = begin;
        std::uint64_t mergedEnd = end;
        while (span != spans_.end() && span->first <= end) {
            if (span->first > from) {
                parts.emplace_back(from, span->first);
            }
            from = std::max(from, span->second);
            mergedBegin = std::min(mergedBegin, span->first);
            mergedEnd = std::max(mergedEnd, span->second);
            span = spans_.erase(span);
        }
        if (from < end) {
            parts.emplace_back(from, end);
        }
        spans_.emplace(mergedBegin, mergedEnd);
        for (auto& [partBegin, partEnd] : parts) {
            partBegin = std::max(begin, partBegin > kCrossing ? partBegin - kCrossing : 0);
            partEnd = std::min(end, partEnd + kCrossing);
        }
        return parts;
    }

private:
    // The longest string the harvester takes, as UTF-16.
    static constexpr std::uint64_t kCrossing = 2 * StringHarvester::kLongest;
    std::map<std::uint64_t, std::uint64_t> spans_;
};

// A set cut to its first candidates.
class CutSet : public CandidateSet {
public:
    CutSet(std::shared_ptr<const CandidateSet> set, std::uint64_t count)
        : CandidateSet(set->MadeBy()), set_(std::move(set)), count_(count) {}
    std::uint64_t Count() const override { return count_; }
    void AppendCandidate(std::uint64_t index, std::string& text) const override {
        set_->AppendCandidate(index, text);
    }
    std::string SourceOf(std::uint64_t index) const override { return set_->SourceOf(index); }
    void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                  CandidateTrial& trial) const override {
        set_->TryRange(begin, end, text, trial);
    }

private:
    std::shared_ptr<const CandidateSet> set_;
    std::uint64_t count_;
};

// What each rule may still make; a set beyond it is cut, and what it leaves out is counted.
class CandidateBudget {
public:
    CandidateBudget(std::uint64_t perRule, std::array<std::uint64_t, kRuleCount>& leftOut)
        : leftOut_(leftOut) {
        left_.fill(perRule);
    }
    void Add(CandidateSearch& search, std::shared_ptr<const CandidateSet> set) {
        const std::size_t rule = static_cast<std::size_t>(set->MadeBy());
        const std::uint64_t count = set->Count();
        const std::uint64_t taken = std::min(count, left_[rule]);
        left_[rule] -= taken;
        leftOut_[rule] += count - taken;
        if (taken == count) {
            search.Add(std::move(set));
        } else if (taken > 0) {
            search.Add(std::make_shared<CutSet>(std::move(set), taken));
        }
    }

private:
    std::array<std::uint64_t, kRuleCount> left_{};
    std::array<std::uint64_t, kRuleCount>& leftOut_;
};

// Reads `size` bytes from `offset` (fewer where the file ends) into the harvester; the words
// and quoted strings of text data also go to the evidence and the batcher. Returns the bytes
// read.
std::uint64_t HarvestRange(const InputFile& file, std::uint64_t offset, std::uint64_t size,
                           StringHarvester& harvester, std::vector<unsigned char>& buffer,
                           CandidateSearch& search, HarvestBatcher& batcher,
                           EvidenceRounds& evidence, const std::string& source, DataKind kind) {
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
        const std::size_t got = file.ReadAt(offset + done, buffer.data(), wanted);
        if (got == 0) {
            break;
        }
        harvester.Feed(buffer.data(), got);
        // Block by block, so that nothing is copied: a word across a block's end is cut.
        if (kind == DataKind::Text) {
            CollectWords(
                {reinterpret_cast<const char*>(buffer.data()), got},
                [&](std::string_view word) { evidence.AddWord(word, source); },
                [&](std::string_view quoted) { batcher.Add(quoted, source, kind); });
        }
        search.Harvested(got);
        done += got;
    }
    harvester.Finish();
    return done;
}

std::vector<FoundName> Decided(std::vector<CandidateMatch> matches,
                               const NamePlausibility& plausibility, std::size_t& undecided) {
    const auto order = [](const CandidateMatch& m) {
        return std::make_tuple(m.Hash, std::string_view(m.Name), !IsSeen(m.How), m.SetNumber,
                               m.Index);
    };
    std::sort(
        matches.begin(), matches.end(),
        [&](const CandidateMatch& a, const CandidateMatch& b) { return order(a) < order(b); });
    std::vector<FoundName> found;
    // The rules and sources that gave the name in hand, each pair counted once: a rule that
    // makes one name again from one source is no more support.
    std::set<std::pair<Rule, std::string>> ways;
    for (CandidateMatch& match : matches) {
        if (!found.empty() && found.back().Hash == match.Hash && found.back().Name == match.Name) {
            if (ways.emplace(match.How, std::move(match.Source)).second) {
                ++found.back().Support;
            }
            continue;
        }
        const bool guess = match.How == Rule::Media || !plausibility.Plausible(match.Name);
        ways.clear();
        ways.emplace(match.How, match.Source);
        found.push_back(
            {match.Hash, std::move(match.Name), match.How, std::move(match.Source), guess, 1});
    }
    // Within a hash, what is no guess first, then what was seen, then by name.
    std::stable_sort(found.begin(), found.end(), [](const FoundName& a, const FoundName& b) {
        return std::make_tuple(a.Hash, a.Guess, !IsSeen(a.How)) <
               std::make_tuple(b.Hash, b.Guess, !IsSeen(b.How));
    });
    undecided = 0;
    for (std::size_t i = 0; i < found.size();) {
        std::size_t end = i + 1;
        while (end < found.size() && found[end].Hash == found[i].Hash) {
            ++end;
        }
        undecided += Decides(found, i, end) ? 0U : 1U;
        i = end;
    }
    return found;
}
} // namespace

double ChanceMatches(std::uint64_t candidates, std::size_t hashes) {
    return static_cast<double>(candidates) * static_cast<double>(hashes) / 4294967296.0;
}

WantedHashes UnknownHashesOf(const std::vector<std::string>& archives, const NameBase& base,
                             std::size_t bitTableFrom) {
    WantedHashes unknown(bitTableFrom);
    for (const std::string& archive : archives) {
        ArchiveReader reader(AbsolutePath(archive));
        if (!reader.Accepted()) {
            throw ArchiveRejected(archive);
        }
        for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
            const XpacEntry entry = reader.NextEntry();
            if (!base.Keys.FirstLine(entry.NameHash)) {
                unknown.Add(entry.NameHash);
            }
        }
    }
    unknown.Settle();
    return unknown;
}

unsigned DefaultSearchThreadCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string HowShown(const FoundName& name) {
    return name.Guess ? "guess/" + std::string(RuleWord(name.How)) : HowText(name.How);
}

bool Decides(const std::vector<FoundName>& found, std::size_t begin, std::size_t end) {
    return end - begin == 1 || (!found[begin].Guess && found[begin + 1].Guess);
}

DiscoveryResult Discover(const NameBase& base, const ConcurrentHash& hash,
                         const DiscoveryRequest& request) {
    DiscoveryResult result;
    WantedHashes unknown = UnknownHashesOf(request.Archives, base, request.BitTableFrom);
    result.UnknownHashes = unknown.Size();
    if (unknown.Empty()) {
        return result;
    }
    // The --from paths are checked before the long work starts.
    std::vector<std::string> fromFiles;
    for (const std::string& path : request.FromPaths) {
        if (IsFolder(path)) {
            const std::vector<std::string> below = RegularFilesBelow(path);
            fromFiles.insert(fromFiles.end(), below.begin(), below.end());
        } else {
            InputFile check(path);
            fromFiles.push_back(path);
        }
    }

    const NamePlausibility plausibility(base.Lines);
    EvidenceRounds evidence(SeparatorOf(base.Lines), plausibility);
    for (const std::string_view line : base.Lines) {
        evidence.AddName(line, "list:" + std::string(line));
    }
    evidence.MarkTried();
    const auto knownHash = [&base](PathHash value) {
        return base.Keys.FirstLine(value).has_value();
    };
    std::vector<CandidateMatch> matches;
    CandidateBudget budget(request.MaxCandidates, result.LeftOutByRule);
    const auto finishRound = [&](CandidateSearch& search, std::size_t wanted) {
        SearchResult searched = search.Finish();
        result.Tried += searched.Tried;
        for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
            result.TriedByRule[rule] += searched.TriedByRule[rule];
        }
        result.Chance += ChanceMatches(searched.Tried - searched.KnownHits, wanted);
        std::move(searched.Matches.begin(), searched.Matches.end(), std::back_inserter(matches));
        ++result.Rounds;
    };

    {
        CandidateSearch search(unknown, hash, request.Threads, request.Progress);
        search.CountKnown(knownHash);
        std::uint64_t bytesToHarvest = 0;
        for (const std::string& archive : request.Archives) {
            bytesToHarvest += InputFile(AbsolutePath(archive)).Size();
        }
        for (const std::string& path : fromFiles) {
            bytesToHarvest += InputFile(path).Size();
        }
        search.ExpectBytes(bytesToHarvest);
        const KnownFolders folders = FoldersOf(base.Lines);
        for (std::shared_ptr<const CandidateSet>& set : ListRuleSets(base.Lines, folders)) {
            budget.Add(search, std::move(set));
        }
        HarvestBatcher batcher(search, evidence);
        std::string source;
        DataKind kind = DataKind::Binary;
        StringHarvester harvester(
            [&](std::string_view found) { batcher.Add(found, source, kind); });
        std::vector<unsigned char> buffer(kReadBlock);
        for (const std::string& archive : request.Archives) {
            ArchiveReader reader(AbsolutePath(archive));
            // Bytes that entries share are read once: a table may point many names at one range,
            // or at ranges that overlap, and reading them again finds nothing new.
            RangesRead rangesRead;
            for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
                const XpacEntry entry = reader.NextEntry();
                const auto parts = rangesRead.Unread(
                    entry.DataOffset, std::uint64_t{entry.DataOffset} + entry.DataSize);
                if (parts.empty()) {
                    continue;
                }
                source = archive + ":" + ResolveEntryName(base, entry.NameHash);
                kind = KindOfRange(reader.File(), entry.DataOffset, entry.DataSize);
                for (const auto& [begin, end] : parts) {
                    result.BytesRead +=
                        HarvestRange(reader.File(), begin, end - begin, harvester, buffer, search,
                                     batcher, evidence, source, kind);
                }
            }
        }
        for (const std::string& path : fromFiles) {
            const InputFile file(path);
            source = path;
            kind = KindOfRange(file, 0, file.Size());
            result.BytesRead += HarvestRange(file, 0, file.Size(), harvester, buffer, search,
                                             batcher, evidence, source, kind);
        }
        batcher.Flush();
        for (std::shared_ptr<const CandidateSet>& set : evidence.NewSets()) {
            budget.Add(search, std::move(set));
        }
        finishRound(search, unknown.Size());
    }

    // Later rounds: the decided names add their folders and file names to the rules, and the
    // hashes they decide are no longer wanted.
    std::unordered_set<std::string> fed;
    while (result.Rounds < request.Rounds) {
        std::size_t undecided = 0;
        const std::vector<FoundName> found = Decided(matches, plausibility, undecided);
        std::unordered_set<PathHash> decided;
        bool anyNew = false;
        for (std::size_t i = 0; i < found.size();) {
            std::size_t end = i + 1;
            while (end < found.size() && found[end].Hash == found[i].Hash) {
                ++end;
            }
            if (Decides(found, i, end) && !found[i].Guess) {
                decided.insert(found[i].Hash);
                if (fed.insert(found[i].Name).second) {
                    evidence.AddName(found[i].Name, found[i].Source);
                    anyNew = true;
                }
            }
            i = end;
        }
        unknown.Remove(decided);
        if (!anyNew || unknown.Empty()) {
            break;
        }
        std::vector<std::shared_ptr<const CandidateSet>> sets = evidence.NewSets();
        if (sets.empty()) {
            break;
        }
        CandidateSearch search(unknown, hash, request.Threads, request.Progress);
        search.CountKnown(knownHash);
        for (std::shared_ptr<const CandidateSet>& set : sets) {
            budget.Add(search, std::move(set));
        }
        finishRound(search, unknown.Size());
    }
    result.Found = Decided(std::move(matches), plausibility, result.Undecided);
    result.TextsLeftOutByRule = evidence.TextsLeftOut();
    result.WeakLeftOutByRule = evidence.CandidatesLeftOut();
    return result;
}

} // namespace gritwheel
