/*
 * Turns strings from the data and names already known into sets of candidate names, and judges
 * whether a name resembles the listed ones. The Add methods split their input into folders, file
 * names and words, each kept once with its first source. NewSets then combines them, and the Used
 * marks and the shapes already tried keep a later round from repeating a combination. MarkTried
 * belongs after the listed names are added and before the first NewSets, or the list's own names
 * are paired with its own folders again.
 */
#include "EvidenceRules.h"

#include "DataEvidence.h"

#include <algorithm>

namespace gritwheel {

namespace {
// What the data gives beyond this many bytes (with their sources) is left out, so that a huge
// text costs bounded memory and a bounded number of names.
constexpr std::size_t kMostEvidenceBytes = 2 << 20;
// About what a hash table's node and bucket and a vector slot of an item cost beside its text.
constexpr std::size_t kItemOverhead = 128;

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

std::shared_ptr<const std::vector<std::string>> Slice(const std::vector<const std::string*>& items,
                                                      std::size_t begin, std::size_t end) {
    auto slice = std::make_shared<std::vector<std::string>>();
    slice->reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        slice->push_back(*items[i]);
    }
    return slice;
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

bool NamePlausibility::Plausible(std::string_view name) const {
    if (std::any_of(name.begin(), name.end(), [this](char c) { return !bytes_[ByteClass(c)]; })) {
        return false;
    }
    const std::string extension = ExtensionOf(name);
    return extension.empty() ? bare_ : extensions_.contains(extension);
}

// The quotient picks the shape and the remainder the word: with 3 words, index 7 is shape 2 with
// word 1. The shape "cars/", "/", twice, ".xml" makes "cars/truck/truck.xml" of "truck". The words
// must not be empty, since their count is the divisor.
void WordSet::AppendCandidate(std::uint64_t index, std::string& text) const {
    const WordShape& shape = shapes_[PositionIn(index / words_->size(), shapes_.size())];
    const std::string& word = (*words_)[static_cast<std::size_t>(index % words_->size())].first;
    text += shape.Prefix;
    text += word;
    text += shape.Middle;
    if (shape.Twice) {
        text += word;
    }
    text += shape.Suffix;
}

std::string WordSet::SourceOf(std::uint64_t index) const {
    return (*words_)[static_cast<std::size_t>(index % words_->size())].second;
}

// Compares with the last source only, which is enough to keep a run of equal ones as a single
// entry. A source that comes back later gets a second number, and both lead to the same text.
std::uint32_t EvidenceRounds::SourceNumber(const std::string& source) {
    if (sources_.empty() || sources_.back() != source) {
        sources_.push_back(source);
    }
    return static_cast<std::uint32_t>(sources_.size() - 1);
}

// The limit is checked before the item is added, so the last one may pass it by its own size.
// Repeated items cost nothing, and names that come through AddName are not counted.
bool EvidenceRounds::AddFromData(Known& known, std::string item, std::uint32_t source) {
    if (bytesFromData_ >= kMostEvidenceBytes) {
        return false;
    }
    // The text on the heap once it is longer than a string holds in itself, and its slot.
    const std::size_t bytes = 2 * item.size() + kItemOverhead;
    if (!Add(known, std::move(item), source)) {
        return false;
    }
    bytesFromData_ += bytes;
    return true;
}

bool EvidenceRounds::Add(Known& known, std::string item, std::uint32_t source) {
    if (item.empty()) {
        return false;
    }
    // A repeated item keeps its first source. Order may point at the key because an unordered_map
    // never moves its nodes, even when it rehashes.
    const auto [where, added] = known.Items.emplace(std::move(item), source);
    if (added) {
        known.Order.push_back(&where->first);
    }
    return added;
}

void EvidenceRounds::AddHarvestedPath(std::string_view path, const std::string& from) {
    const std::uint32_t source = SourceNumber(from);
    for (const std::string& folder : FolderEnds(path, separator_)) {
        AddFromData(folders_, folder, source);
        // Stored as written and in lower case, as the archive's spelling may differ from the
        // data's; when both are equal, the second is dropped as a repeat.
        AddFromData(folders_, Lowered(folder), source);
    }
    if (HarvestedFileNames(path).empty()) {
        return;
    }
    std::vector<std::string> ends = PathEnds(path, separator_);
    ends.push_back(std::string(path.substr(FileStart(path))));
    for (const std::string& end : ends) {
        AddFromData(harvestedFiles_, end, source);
        AddFromData(harvestedFiles_, Lowered(end), source);
    }
}

void EvidenceRounds::AddWord(std::string_view word, const std::string& from) {
    const std::uint32_t source = SourceNumber(from);
    AddFromData(words_, std::string(word), source);
    AddFromData(words_, Lowered(word), source);
}

void EvidenceRounds::AddName(std::string_view name, const std::string& from) {
    const std::size_t file = FileStart(name);
    // A name that ends in a separator has no file part and adds nothing, not even its folders.
    if (file == name.size()) {
        return;
    }
    const std::uint32_t source = SourceNumber(from);
    const std::string fileName(name.substr(file));
    Add(namedFiles_, fileName, source);
    // A folder's files may be written in another case than its siblings' ("Dirt.wav" beside
    // "dirt.wav").
    std::string lowered = Lowered(fileName);
    std::string capitalised = lowered;
    if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z') {
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    }
    // "DIRT.wav" adds both spellings, "Dirt.wav" just "dirt.wav", because the spelling as given is
    // already among the named files.
    for (std::string* spelling : {&lowered, &capitalised}) {
        if (*spelling != fileName) {
            Add(namedCases_, std::move(*spelling), source);
        }
    }
    std::string parent;
    // Walks the folders from the outermost in. "data/cars/a.xml" first gives "data/" with the
    // child "data" under the empty parent, then "data/cars/" with the child "cars" under "data/";
    // "a.xml" is then filed in "data/cars/". A separator at the start or right after another one
    // closes no folder.
    for (std::size_t end = 0; end < file; ++end) {
        if (!IsSeparator(name[end]) || end == 0 || IsSeparator(name[end - 1])) {
            continue;
        }
        const std::string folder(name.substr(0, end + 1));
        Add(folders_, folder, source);
        const std::string child = folder.substr(parent.size(), folder.size() - parent.size() - 1);
        // A folder's own name is a word that other names of the data may use as a stem.
        Add(words_, child, source);
        children_[parent].insert(child);
        parent = folder;
    }
    filesIn_[parent].insert(std::string(name.substr(file)));
}

// Harvested files, case variants and words are left unmarked, so the next NewSets still tries them
// under the listed folders.
void EvidenceRounds::MarkTried() {
    folders_.Used = folders_.Order.size();
    namedFiles_.Used = namedFiles_.Order.size();
}

std::vector<std::shared_ptr<const CandidateSet>> EvidenceRounds::NewSets() {
    std::vector<std::shared_ptr<const CandidateSet>> sets;
    // Read once before the loop and moved on only after it, because all three kinds of file names
    // are paired with the same old and new folders.
    const std::size_t oldFolders = folders_.Used;
    const std::size_t allFolders = folders_.Order.size();
    // New file names under every folder, every file name under the new folders.
    for (const auto& [files, rule] :
         {std::pair<Known*, Rule>{&harvestedFiles_, Rule::HarvestFolder},
          std::pair<Known*, Rule>{&namedFiles_, Rule::ListFolder},
          std::pair<Known*, Rule>{&namedCases_, Rule::ListFolder}}) {
        if (files == &harvestedFiles_ && files->Used < files->Order.size()) {
            // The ends of a path, whole: "../assets/cars/a.xml" holds "cars/a.xml".
            auto whole = std::make_shared<TextSet>(rule);
            for (std::size_t i = files->Used; i < files->Order.size(); ++i) {
                whole->Add(files->At(i), SourceOf(*files, files->At(i)));
            }
            sets.push_back(std::move(whole));
        }
        // Two sets cover just the new pairs. With 10 old folders and 2 new ones, 5 old files and 1
        // new one, this set holds 1 x 10 and the next one 6 x 2: 22 pairs instead of all 72.
        if (oldFolders > 0 && files->Used < files->Order.size()) {
            auto set =
                std::make_shared<UnderFoldersSet>(rule, Slice(folders_.Order, 0, oldFolders));
            for (std::size_t i = files->Used; i < files->Order.size(); ++i) {
                set->Add(files->At(i), SourceOf(*files, files->At(i)));
            }
            sets.push_back(std::move(set));
        }
        if (oldFolders < allFolders && !files->Order.empty()) {
            auto set = std::make_shared<UnderFoldersSet>(
                rule, Slice(folders_.Order, oldFolders, allFolders));
            for (const std::string* file : files->Order) {
                set->Add(*file, SourceOf(*files, *file));
            }
            sets.push_back(std::move(set));
        }
        files->Used = files->Order.size();
    }
    folders_.Used = allFolders;

    // Leaving here records no shape as tried, so the shapes wait for a round that has words. It
    // also keeps WordSet from dividing by zero.
    if (words_.Order.empty()) {
        return sets;
    }
    auto words = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    for (const std::string* word : words_.Order) {
        words->emplace_back(*word, SourceOf(words_, *word));
    }
    // A word as a folder beside siblings that share a file's shape (the same file, or one named
    // after its folder), and as a stem in a folder with files of an extension.
    std::vector<WordShape> folderShapes;
    std::vector<WordShape> stemShapes;
    // Lets a shape through once over all rounds, with the words known at that time. The NULs
    // between the parts keep shapes apart whose parts would join to the same text, such as "ab" +
    // "c" and "a" + "bc".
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
            // Folders are looked up with the list's main separator, so a child folder written with
            // the other one gives no shape here.
            const auto files = filesIn_.find(parent + child + separator_);
            if (files == filesIn_.end()) {
                continue;
            }
            for (const std::string& file : files->second) {
                // By default the file name stays fixed: "info.xml" in "cars/truck/" gives "cars/"
                // + word + "/info.xml". If it contains the folder's name, the first occurrence
                // becomes the word again: "truck_lod.xml" gives "cars/" + word + "/" + word +
                // "_lod.xml".
                WordShape shape{parent, std::string(1, separator_) + file, false, {}};
                const std::size_t at = file.find(child);
                if (at != std::string::npos) {
                    shape = {parent, separator_ + file.substr(0, at), true,
                             file.substr(at + child.size())};
                }
                // The prefix is left out of the key, as the counts are kept for one parent at a
                // time.
                const std::string key =
                    shape.Middle + '\0' + (shape.Twice ? "2" : "1") + '\0' + shape.Suffix;
                auto& entry = counted.emplace(key, std::make_pair(shape, 0)).first->second;
                ++entry.second;
            }
        }
        for (auto& [key, entry] : counted) {
            // A child gives the same shape at most once, so this asks for two sibling folders that
            // share it; a file found in one folder alone shows no pattern.
            if (entry.second >= 2) {
                newShape(folderShapes, std::move(entry.first));
            }
        }
    }
    for (const auto& [folder, files] : filesIn_) {
        std::set<std::string> extensions;
        for (const std::string& file : files) {
            const std::string extension = ExtensionOf(file);
            // ExtensionOf returns lower case, so this holds just for files that write their
            // extension that way: "a.wav" counts, "a.WAV" does not.
            if (!extension.empty() && file.ends_with(extension)) {
                extensions.insert(extension);
            }
        }
        for (const std::string& extension : extensions) {
            // Puts each word before the extension: the folder "sounds/" with a ".wav" file makes
            // "sounds/horn.wav" of "horn".
            newShape(stemShapes, {folder, extension, false, {}});
        }
    }
    // Sets without shapes are not added, so that an empty result tells the caller nothing is new.
    // Both sets share one copy of the words.
    if (!folderShapes.empty()) {
        sets.push_back(std::make_shared<WordSet>(Rule::WordFolder, std::move(folderShapes), words));
    }
    if (!stemShapes.empty()) {
        sets.push_back(std::make_shared<WordSet>(Rule::WordStem, std::move(stemShapes), words));
    }
    return sets;
}

} // namespace gritwheel
