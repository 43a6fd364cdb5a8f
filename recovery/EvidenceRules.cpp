#include "EvidenceRules.h"

#include "DataEvidence.h"

#include <algorithm>
#include <tuple>

namespace gritwheel {

namespace {
// What the data gives is held in these many bytes, each text once beside its numbers, so that a
// huge text costs bounded memory and a bounded number of names: past them the least supported
// texts are left out. File names are all tried under the list's folders, and so get the most;
// the data's folders are tried within a bound on their candidates, which a few thousand fill.
constexpr std::size_t kMostFolderBytes = 1 << 19;
constexpr std::size_t kMostFileBytes = 3 << 19;
constexpr std::size_t kMostWordBytes = 1 << 19;
// About what a text of the evidence costs beside its bytes: its numbers and its table slots.
constexpr std::size_t kTextOverhead = 24;
// The folders of the data's own (most of them chance runs of bytes inside binary data) make
// this many candidates at most for each rule, the best supported folders first: on the data of
// a real game, hundreds of thousands of them under every file name would take minutes.
constexpr std::uint64_t kMostDataFolderCandidates = 1 << 22;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Changes ASCII letters alone, whatever the locale, so bytes of UTF-8 or a code page stay as they
// are.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lowered;
}

// Gives 2 for "a/b.xml", 0 without a separator, and the path's length when it ends in one, which
// makes the file part empty.
std::size_t FileStart(std::string_view path) {
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? 0 : last + 1;
}

std::shared_ptr<const std::vector<std::string>> Slice(const EvidenceTexts& texts,
                                                      const std::vector<std::uint32_t>& which) {
    auto slice = std::make_shared<std::vector<std::string>>();
    slice->reserve(which.size());
    for (const std::size_t i : which) {
        slice->emplace_back(texts.At(i));
    }
    return slice;
}

// Texts `begin` to `end`, the best supported and trusted first, else in the order they came.
std::vector<std::uint32_t> BestFirst(const EvidenceTexts& texts, std::size_t begin,
                                     std::size_t end) {
    std::vector<std::uint32_t> order(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        order[i - begin] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(order.begin(), order.end(), [&texts](std::uint32_t a, std::uint32_t b) {
        const auto rank = [&texts](std::size_t i) {
            return std::make_tuple(texts.TrustAt(i) != EvidenceTrust::Unlikely, texts.SupportAt(i),
                                   texts.TrustAt(i));
        };
        return rank(a) > rank(b);
    });
    return order;
}
} // namespace

std::string ExtensionOf(std::string_view name) {
    const std::string_view file = name.substr(FileStart(name));
    const std::size_t dot = file.rfind('.');
    // A dot that starts or ends the file part makes no extension: ".cfg" and "a." give an empty
    // one, "a.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == file.size()) {
        return {};
    }
    return Lowered(file.substr(dot));
}

char SeparatorOf(const NameList& lines) {
    std::size_t forward = 0;
    std::size_t backward = 0;
    for (const std::string_view line : lines) {
        forward += static_cast<std::size_t>(std::count(line.begin(), line.end(), '/'));
        backward += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\\'));
    }
    // A tie, as in a list without folders, gives "/".
    return backward > forward ? '\\' : '/';
}

// Letters of one case and digits count as one byte each: a list that uses some of them may use
// them all; any other byte counts alone.
unsigned char ByteClass(char c) {
    if (c >= 'a' && c <= 'z') {
        return 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return 'A';
    }
    if (c >= '0' && c <= '9') {
        return '0';
    }
    return static_cast<unsigned char>(c);
}

NamePlausibility::NamePlausibility(const NameList& lines) {
    for (const std::string_view line : lines) {
        // An empty line is no name; counted, it would let names without an extension pass as
        // plausible.
        if (line.empty()) {
            continue;
        }
        for (const char c : line) {
            bytes_[ByteClass(c)] = true;
        }
        const std::string extension = ExtensionOf(line);
        if (extension.empty()) {
            bare_ = true;
        } else {
            extensions_.insert(extension);
        }
    }
}

bool NamePlausibility::PlausibleBytes(std::string_view text) const {
    return std::all_of(text.begin(), text.end(), [this](char c) { return bytes_[ByteClass(c)]; });
}

bool NamePlausibility::Plausible(std::string_view name) const {
    if (!PlausibleBytes(name)) {
        return false;
    }
    const std::string extension = ExtensionOf(name);
    return extension.empty() ? bare_ : extensions_.contains(extension);
}

void WordSet::AppendCandidate(std::uint64_t index, std::string& text) const {
    const WordShape& shape = shapes_[PositionIn(index / words_->Count(), shapes_.size())];
    const std::string_view word = words_->At(static_cast<std::size_t>(index % words_->Count()));
    text += shape.Prefix;
    text += word;
    text += shape.Middle;
    if (shape.Twice) {
        text += word;
    }
    text += shape.Suffix;
}

std::string WordSet::SourceOf(std::uint64_t index) const {
    return words_->SourceOf(index % words_->Count());
}

// Compares with the last source only, which is enough to keep a run of equal ones as a single
// entry. A source that comes back later gets a second number, and both lead to the same text.
std::uint32_t EvidenceRounds::SourceNumber(const std::string& source) {
    if (sources_.empty() || sources_.back() != source) {
        sources_.push_back(source);
    }
    return static_cast<std::uint32_t>(sources_.size() - 1);
}

void EvidenceRounds::AddFromData(EvidenceTexts& texts, std::string_view item, std::uint32_t source,
                                 EvidenceTrust trust) {
    const std::size_t which = &texts == &folders_ ? 0 : &texts == &harvestedFiles_ ? 1 : 2;
    constexpr std::array<std::size_t, 3> kMost = {kMostFolderBytes, kMostFileBytes, kMostWordBytes};
    if (texts.Add(item, source, trust) && texts.Bytes() > listedBytes_[which] + kMost[which]) {
        LeaveOutLeastSupported(texts, kMost[which] / 4 * 3,
                               which == 2 ? std::vector<Rule>{Rule::WordFolder, Rule::WordStem}
                                          : std::vector<Rule>{Rule::HarvestFolder});
        // A quarter of the bound comes in before the next time, whatever the list's texts take.
        if (texts.Bytes() + kMost[which] / 4 > listedBytes_[which] + kMost[which]) {
            listedBytes_[which] = texts.Bytes() + kMost[which] / 4 - kMost[which];
        }
    }
}

void EvidenceRounds::LeaveOutLeastSupported(EvidenceTexts& texts, std::size_t keepBytes,
                                            const std::vector<Rule>& rules) {
    struct Held {
        std::uint32_t Support;
        EvidenceTrust Trust;
        std::uint32_t Index;
    };
    std::vector<Held> held;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < texts.Size(); ++i) {
        if (texts.TrustAt(i) != EvidenceTrust::Listed) {
            held.push_back({texts.SupportAt(i), texts.TrustAt(i), static_cast<std::uint32_t>(i)});
            bytes += texts.At(i).size() + kTextOverhead;
        }
    }
    // What no listed name looks like first, then the least supported, then the least trusted,
    // then the latest.
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
        return std::make_tuple(a.Trust != EvidenceTrust::Unlikely, a.Support, a.Trust, b.Index) <
               std::make_tuple(b.Trust != EvidenceTrust::Unlikely, b.Support, b.Trust, a.Index);
    });
    std::vector<bool> keep(texts.Size(), true);
    for (const Held& text : held) {
        if (bytes <= keepBytes) {
            break;
        }
        keep[text.Index] = false;
        bytes -= std::min(bytes, texts.At(text.Index).size() + kTextOverhead);
        for (const Rule rule : rules) {
            ++textsLeftOut_[static_cast<std::size_t>(rule)];
        }
    }
    held.clear();
    held.shrink_to_fit();
    texts.KeepOnly(keep);
}

void EvidenceRounds::AddFromData(EvidenceTexts& texts, std::vector<std::string> items,
                                 std::uint32_t source, EvidenceTrust trust, bool wholeNames) {
    // Each once, so that a text left out as soon as it came is not taken again, and counted
    // twice, in another spelling that is the same.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (const std::string& item : items) {
        const bool plausible =
            wholeNames ? plausibility_.Plausible(item) : plausibility_.PlausibleBytes(item);
        AddFromData(texts, item, source, plausible ? trust : EvidenceTrust::Unlikely);
    }
}

void EvidenceRounds::AddHarvestedPath(std::string_view path, const std::string& from,
                                      EvidenceTrust trust) {
    const std::uint32_t source = SourceNumber(from);
    std::vector<std::string> folders;
    for (const std::string& folder : FolderEnds(path, separator_)) {
        folders.push_back(folder);
        folders.push_back(Lowered(folder));
    }
    AddFromData(folders_, std::move(folders), source, trust, false);
    if (HarvestedFileNames(path).empty()) {
        return;
    }
    std::vector<std::string> ends = PathEnds(path, separator_);
    ends.push_back(std::string(path.substr(FileStart(path))));
    std::vector<std::string> spellings;
    for (const std::string& end : ends) {
        spellings.push_back(end);
        spellings.push_back(Lowered(end));
    }
    AddFromData(harvestedFiles_, std::move(spellings), source, trust, true);
}

void EvidenceRounds::AddWord(std::string_view word, const std::string& from) {
    AddFromData(words_, {std::string(word), Lowered(word)}, SourceNumber(from), EvidenceTrust::Text,
                false);
}

void EvidenceRounds::AddName(std::string_view name, const std::string& from) {
    const std::size_t file = FileStart(name);
    if (file == name.size()) {
        return;
    }
    const std::uint32_t source = SourceNumber(from);
    constexpr EvidenceTrust listed = EvidenceTrust::Listed;
    const std::string fileName(name.substr(file));
    namedFiles_.Add(fileName, source, listed);
    // A folder's files may be written in another case than its siblings' ("Dirt.wav" beside
    // "dirt.wav").
    std::string lowered = Lowered(fileName);
    std::string capitalised = lowered;
    if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z') {
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    }
    for (const std::string* spelling : {&lowered, &capitalised}) {
        if (*spelling != fileName) {
            namedCases_.Add(*spelling, source, listed);
        }
    }
    std::string parent;
    for (std::size_t end = 0; end < file; ++end) {
        if (!IsSeparator(name[end]) || end == 0 || IsSeparator(name[end - 1])) {
            continue;
        }
        const std::string folder(name.substr(0, end + 1));
        folders_.Add(folder, source, listed);
        const std::string child = folder.substr(parent.size(), folder.size() - parent.size() - 1);
        // A folder's own name is a word that other names of the data may use as a stem.
        words_.Add(child, source, listed);
        children_[parent].insert(child);
        parent = folder;
    }
    filesIn_[parent].insert(std::string(name.substr(file)));
}

void EvidenceRounds::MarkTried() {
    folders_.Used = folders_.Size();
    namedFiles_.Used = namedFiles_.Size();
    listedBytes_ = {folders_.Bytes(), harvestedFiles_.Bytes(), words_.Bytes()};
}

std::vector<std::shared_ptr<const CandidateSet>> EvidenceRounds::NewSets() {
    std::vector<std::shared_ptr<const CandidateSet>> sets;
    if (!dataFolderBoundSet_) {
        dataFolderCandidatesLeft_.fill(kMostDataFolderCandidates);
        dataFolderBoundSet_ = true;
    }
    const std::size_t oldFolders = folders_.Used;
    const std::size_t allFolders = folders_.Size();
    // The new folders of names (listed or found) are all tried; those of the data only, the
    // best supported first, within their bound.
    std::vector<std::uint32_t> namedFolders;
    std::vector<std::uint32_t> dataFolders;
    for (const std::uint32_t i : BestFirst(folders_, oldFolders, allFolders)) {
        (folders_.TrustAt(i) == EvidenceTrust::Listed ? namedFolders : dataFolders).push_back(i);
    }
    std::vector<std::uint32_t> old(oldFolders);
    for (std::size_t i = 0; i < oldFolders; ++i) {
        old[i] = static_cast<std::uint32_t>(i);
    }
    const KnownFolders oldSlice = oldFolders > 0 ? Slice(folders_, old) : nullptr;
    const KnownFolders namedSlice = !namedFolders.empty() ? Slice(folders_, namedFolders) : nullptr;
    // New file names under every folder, every file name under the new folders.
    for (const auto& filesAndRule :
         {std::pair<EvidenceTexts*, Rule>{&harvestedFiles_, Rule::HarvestFolder},
          std::pair<EvidenceTexts*, Rule>{&namedFiles_, Rule::ListFolder},
          std::pair<EvidenceTexts*, Rule>{&namedCases_, Rule::ListFolder}}) {
        // Plain variables: clang 14 (the sanitizer builds) lets no lambda use a binding.
        EvidenceTexts* const files = filesAndRule.first;
        const Rule rule = filesAndRule.second;
        const std::vector<std::uint32_t> newFiles = BestFirst(*files, files->Used, files->Size());
        const std::vector<std::uint32_t> oldFiles = BestFirst(*files, 0, files->Used);
        const auto textsOf = [&](const std::vector<std::uint32_t>& which) {
            auto texts = std::make_shared<TextSet>(rule);
            std::size_t bytes = 0;
            for (const std::size_t i : which) {
                bytes += files->At(i).size();
            }
            texts->Reserve(which.size(), bytes);
            for (const std::size_t i : which) {
                texts->Add(files->At(i), SourceOf(*files, i));
            }
            return texts;
        };
        // Each text once, shared by the sets that use it.
        const std::shared_ptr<const TextSet> fresh = textsOf(newFiles);
        const std::shared_ptr<const TextSet> tried = textsOf(oldFiles);
        const std::size_t allFiles = newFiles.size() + oldFiles.size();
        const auto underFolders = [&](KnownFolders folders, UnderFoldersSet::Order order) {
            for (const std::shared_ptr<const TextSet>& texts : {fresh, tried}) {
                if (!texts->Empty()) {
                    sets.push_back(std::make_shared<UnderFoldersSet>(rule, folders, texts, order));
                }
            }
        };
        if (files == &harvestedFiles_ && !fresh->Empty()) {
            // The ends of a path, whole: "../assets/cars/a.xml" holds "cars/a.xml".
            sets.push_back(fresh);
        }
        if (oldSlice && !fresh->Empty()) {
            sets.push_back(std::make_shared<UnderFoldersSet>(rule, oldSlice, fresh,
                                                             UnderFoldersSet::Order::FileByFile));
        }
        if (namedSlice && allFiles > 0) {
            underFolders(namedSlice, UnderFoldersSet::Order::FileByFile);
        }
        if (!dataFolders.empty() && allFiles > 0) {
            std::uint64_t& left = dataFolderCandidatesLeft_[static_cast<std::size_t>(rule)];
            const std::uint64_t fit = std::min<std::uint64_t>(dataFolders.size(), left / allFiles);
            left -= fit * allFiles;
            candidatesLeftOut_[static_cast<std::size_t>(rule)] +=
                (dataFolders.size() - fit) * std::uint64_t{allFiles};
            if (fit > 0) {
                const std::vector<std::uint32_t> best(
                    dataFolders.begin(), dataFolders.begin() + static_cast<std::ptrdiff_t>(fit));
                underFolders(Slice(folders_, best), UnderFoldersSet::Order::FolderByFolder);
            }
        }
        files->Used = files->Size();
    }
    folders_.Used = allFolders;

    if (words_.Size() == 0) {
        return sets;
    }
    auto words = std::make_shared<TextSet>(Rule::WordFolder);
    const std::vector<std::uint32_t> wordOrder = BestFirst(words_, 0, words_.Size());
    std::size_t wordBytes = 0;
    for (const std::uint32_t i : wordOrder) {
        wordBytes += words_.At(i).size();
    }
    words->Reserve(wordOrder.size(), wordBytes);
    for (const std::uint32_t i : wordOrder) {
        words->Add(words_.At(i), SourceOf(words_, i));
    }
    // A word as a folder beside siblings that share a file's shape (the same file, or one named
    // after its folder), and as a stem in a folder with files of an extension.
    std::vector<WordShape> folderShapes;
    std::vector<WordShape> stemShapes;
    const auto newShape = [this](std::vector<WordShape>& shapes, WordShape shape) {
        std::string key = shape.Prefix + '\0' + shape.Middle + '\0' + (shape.Twice ? "2" : "1") +
                          '\0' + shape.Suffix;
        if (shapesTried_.insert(std::move(key)).second) {
            shapes.push_back(std::move(shape));
        }
    };
    for (const auto& [parent, children] : children_) {
        std::map<std::string, std::pair<WordShape, std::size_t>> counted;
        for (const std::string& child : children) {
            const auto files = filesIn_.find(parent + child + separator_);
            if (files == filesIn_.end()) {
                continue;
            }
            for (const std::string& file : files->second) {
                WordShape shape{parent, std::string(1, separator_) + file, false, {}};
                const std::size_t at = file.find(child);
                if (at != std::string::npos) {
                    shape = {parent, separator_ + file.substr(0, at), true,
                             file.substr(at + child.size())};
                }
                const std::string key =
                    shape.Middle + '\0' + (shape.Twice ? "2" : "1") + '\0' + shape.Suffix;
                auto& entry = counted.emplace(key, std::make_pair(shape, 0)).first->second;
                ++entry.second;
            }
        }
        for (auto& [key, entry] : counted) {
            if (entry.second >= 2) {
                newShape(folderShapes, std::move(entry.first));
            }
        }
    }
    for (const auto& [folder, files] : filesIn_) {
        std::set<std::string> extensions;
        for (const std::string& file : files) {
            const std::string extension = ExtensionOf(file);
            if (!extension.empty() && file.ends_with(extension)) {
                extensions.insert(extension);
            }
        }
        for (const std::string& extension : extensions) {
            newShape(stemShapes, {folder, extension, false, {}});
        }
    }
    if (!folderShapes.empty()) {
        sets.push_back(std::make_shared<WordSet>(Rule::WordFolder, std::move(folderShapes), words));
    }
    if (!stemShapes.empty()) {
        sets.push_back(std::make_shared<WordSet>(Rule::WordStem, std::move(stemShapes), words));
    }
    return sets;
}

} // namespace gritwheel
