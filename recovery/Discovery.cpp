#include "Discovery.h"

#include "CandidateRules.h"
#include "StringHarvester.h"
#include "platform/FilesBelow.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/PathParts.h"
#include "platform/TextKeys.h"
#include "xpac/ArchiveReader.h"
#include "xpac/RunTexts.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace gritwheel {

namespace {
constexpr std::size_t kReadBlock = 1 << 20;
// Harvested candidates go to the search in sets of about this many.
constexpr std::size_t kBatchTexts = 4096;
constexpr std::size_t kBatchFileNames = 256;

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

class HarvestBatcher {
public:
    HarvestBatcher(CandidateSearch& search, KnownFolders folders)
        : search_(search), folders_(std::move(folders)) {
        Renew();
    }

    void Take(std::string_view found, const std::string& source) {
        if (recent_.Repeated('s', found)) {
            return;
        }
        for (std::string& form : HarvestedForms(found)) {
            if (!recent_.Repeated('f', form)) {
                whole_->Add(std::move(form), source);
            }
        }
        if (!folders_->empty()) {
            for (std::string& name : HarvestedFileNames(found)) {
                if (!recent_.Repeated('n', name)) {
                    underFolders_->Add(std::move(name), source);
                    ++fileNames_;
                }
            }
        }
        if (whole_->Count() >= kBatchTexts || fileNames_ >= kBatchFileNames) {
            Flush();
        }
    }

    void Flush() {
        if (!whole_->Empty()) {
            search_.Add(std::move(whole_));
        }
        if (!underFolders_->Empty()) {
            search_.Add(std::move(underFolders_));
        }
        Renew();
    }

private:
    void Renew() {
        if (!whole_) {
            whole_ = std::make_shared<TextSet>(Rule::Seen);
        }
        if (!underFolders_) {
            underFolders_ = std::make_shared<UnderFoldersSet>(Rule::HarvestFolder, folders_);
            fileNames_ = 0;
        }
    }

    CandidateSearch& search_;
    KnownFolders folders_;
    RecentTexts recent_;
    std::shared_ptr<TextSet> whole_;
    std::shared_ptr<UnderFoldersSet> underFolders_;
    std::size_t fileNames_ = 0;
};

// Reads `size` bytes from `offset` (fewer where the file ends) into the harvester.
void HarvestRange(const InputFile& file, std::uint64_t offset, std::uint64_t size,
                  StringHarvester& harvester, std::vector<unsigned char>& buffer,
                  CandidateSearch& search) {
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
        const std::size_t got = file.ReadAt(offset + done, buffer.data(), wanted);
        if (got == 0) {
            break;
        }
        harvester.Feed(buffer.data(), got);
        search.Harvested(got);
        done += got;
    }
    harvester.Finish();
}

std::vector<FoundName> Decided(std::vector<CandidateMatch> matches, std::size_t& undecided) {
    const auto order = [](const CandidateMatch& m) {
        return std::make_tuple(m.Hash, std::string_view(m.Name), !IsSeen(m.How), m.SetNumber,
                               m.Index);
    };
    std::sort(
        matches.begin(), matches.end(),
        [&](const CandidateMatch& a, const CandidateMatch& b) { return order(a) < order(b); });
    std::vector<FoundName> found;
    for (CandidateMatch& match : matches) {
        if (!found.empty() && found.back().Hash == match.Hash && found.back().Name == match.Name) {
            continue;
        }
        found.push_back({match.Hash, std::move(match.Name), match.How, std::move(match.Source)});
    }
    // Within a hash, what was seen first, then by name.
    std::stable_sort(found.begin(), found.end(), [](const FoundName& a, const FoundName& b) {
        return std::make_tuple(a.Hash, !IsSeen(a.How)) < std::make_tuple(b.Hash, !IsSeen(b.How));
    });
    undecided = 0;
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (found[i].Hash == found[i - 1].Hash && (i < 2 || found[i - 2].Hash != found[i].Hash)) {
            ++undecided;
        }
    }
    return found;
}
} // namespace

double ChanceMatches(std::uint64_t candidates, std::size_t hashes) {
    return static_cast<double>(candidates) * static_cast<double>(hashes) / 4294967296.0;
}

std::vector<PathHash> UnknownHashesOf(const std::vector<std::string>& archives,
                                      const NameBase& base) {
    std::vector<PathHash> unknown;
    for (const std::string& archive : archives) {
        ArchiveReader reader(AbsolutePath(archive));
        if (!reader.Accepted()) {
            throw ArchiveRejected(archive);
        }
        for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
            const XpacEntry entry = reader.NextEntry();
            if (!base.Keys.FirstLine(entry.NameHash)) {
                unknown.push_back(entry.NameHash);
            }
        }
    }
    std::sort(unknown.begin(), unknown.end());
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    return unknown;
}

DiscoveryResult Discover(const NameBase& base, const ConcurrentHash& hash,
                         const DiscoveryRequest& request) {
    DiscoveryResult result;
    std::vector<PathHash> unknown = UnknownHashesOf(request.Archives, base);
    result.UnknownHashes = unknown.size();
    if (unknown.empty()) {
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

    CandidateSearch search(std::move(unknown), hash, request.Threads, request.Progress);
    const KnownFolders folders = FoldersOf(base.Lines);
    for (std::shared_ptr<const CandidateSet>& set : ListRuleSets(base.Lines, folders)) {
        search.Add(std::move(set));
    }

    HarvestBatcher batcher(search, folders);
    std::string source;
    StringHarvester harvester([&](std::string_view found) { batcher.Take(found, source); });
    std::vector<unsigned char> buffer(kReadBlock);
    for (const std::string& archive : request.Archives) {
        ArchiveReader reader(AbsolutePath(archive));
        // Entries that share their bytes are read once: a table may point many names at one
        // range, and reading it again for each finds nothing new.
        std::unordered_set<std::uint64_t> rangesRead;
        for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
            const XpacEntry entry = reader.NextEntry();
            if (!rangesRead.insert(std::uint64_t{entry.DataOffset} << 32 | entry.DataSize).second) {
                continue;
            }
            source = archive + ":" + ResolveEntryName(base, entry.NameHash);
            HarvestRange(reader.File(), entry.DataOffset, entry.DataSize, harvester, buffer,
                         search);
        }
    }
    for (const std::string& path : fromFiles) {
        const InputFile file(path);
        source = path;
        HarvestRange(file, 0, file.Size(), harvester, buffer, search);
    }
    batcher.Flush();

    SearchResult searched = search.Finish();
    result.Tried = searched.Tried;
    result.TriedByRule = searched.TriedByRule;
    result.Found = Decided(std::move(searched.Matches), result.Undecided);
    return result;
}

} // namespace gritwheel
