#include "CandidateRules.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <unordered_set>

namespace gritwheel {

namespace {
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}
bool IsAlphanumeric(char c) {
    return IsAsciiDigit(c) || IsAsciiLetter(c);
}

// Where the part after the last separator starts: 2 for "a/b.txt", 0 without a separator, and the
// path's size for "a/", which leaves an empty file part.
std::size_t FileStart(std::string_view path) {
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? 0 : last + 1;
}

// Where a listed name's extension starts (its dot), or npos: a dot inside the file part, not
// first, followed by one to eight letters or digits.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t file = FileStart(path);
    const std::size_t dot = path.rfind('.');
    // In "maps.v2/readme" the last dot (4) lies before the file part (8), and in ".cfg" it is the
    // file's first character; neither is an extension. The npos test comes first, as the
    // subtractions need a real position.
    if (dot == std::string_view::npos || dot <= file || path.size() - dot - 1 < 1 ||
        path.size() - dot - 1 > 8) {
        return std::string_view::npos;
    }
    const bool plain = std::all_of(path.begin() + static_cast<std::ptrdiff_t>(dot) + 1, path.end(),
                                   IsAlphanumeric);
    return plain ? dot : std::string_view::npos;
}

// A remainder by a size_t is below it, so it fits one.
std::size_t Remainder(std::uint64_t index, std::size_t size) {
    return static_cast<std::size_t>(index % size);
}

std::string ListSource(std::string_view line) {
    return "list:" + std::string(line);
}

// Indexed by width. A wider kWidestNumberRun needs its power added here: std::array fills missing
// entries with zero, and the sets divide by them.
constexpr std::array<std::uint64_t, kWidestNumberRun + 1> kPowersOfTen = {1, 10, 100, 1000, 10000};

// A list line with one digit run cut out. The run's width is not kept here, as the set holds
// templates of a single width.
struct NumberTemplate {
    std::string Prefix;
    std::string Suffix;
    std::string Source;
};

// Every number of the width in each template: template index * 10^width + number.
class NumberRunSet : public CandidateSet {
public:
    NumberRunSet(std::size_t width, std::vector<NumberTemplate> templates)
        : CandidateSet(Rule::NumberRun), width_(width), templates_(std::move(templates)) {}

    std::uint64_t Count() const override { return templates_.size() * kPowersOfTen[width_]; }
    // At width 3, index 1042 is template 1 (1042 / 1000) and number 42, written from the right as
    // "042", so leading zeros are kept.
    void AppendCandidate(std::uint64_t index, std::string& text) const override {
        const NumberTemplate& shape =
            templates_[PositionIn(index / kPowersOfTen[width_], templates_.size())];
        std::uint64_t number = index % kPowersOfTen[width_];
        text += shape.Prefix;
        const std::size_t digits = text.size();
        text.append(width_, '0');
        for (std::size_t i = width_; i-- > 0; number /= 10) {
            text[digits + i] = static_cast<char>('0' + number % 10);
        }
        text += shape.Suffix;
    }
    std::string SourceOf(std::uint64_t index) const override {
        return templates_[PositionIn(index / kPowersOfTen[width_], templates_.size())].Source;
    }
    // Counts up in the text itself, so that a run of numbers costs no division.
    void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                  CandidateTrial& trial) const override {
        const std::uint64_t span = kPowersOfTen[width_];
        for (std::uint64_t index = begin; index < end;) {
            const NumberTemplate& shape = templates_[PositionIn(index / span, templates_.size())];
            text.resize(2);
            AppendCandidate(index, text);
            // The last digit's place in the buffer: after the two-character prefix, the template's
            // prefix and the other digits.
            const std::size_t last = 2 + shape.Prefix.size() + width_ - 1;
            // The end of this template's numbers or of the range, whichever comes first; the outer
            // loop then goes on with the next template.
            const std::uint64_t stop = std::min(end, (index / span + 1) * span);
            for (;;) {
                trial.Try(index, text);
                // Leaving before the digits are raised matters: after the template's last number,
                // all nines, the carry below would run left into the prefix.
                if (++index == stop) {
                    break;
                }
                // Adds one as on paper: a 9 becomes 0 and the carry moves left, until a digit that
                // was not 9 has been raised. "099" turns into "000" from the right and then "100".
                for (std::size_t digit = last; text[digit]++ == '9'; --digit) {
                    text[digit] = '0';
                }
            }
        }
    }

private:
    std::size_t width_;
    std::vector<NumberTemplate> templates_;
};

// A listed name up to its extension's dot, folders included, with the first line that had it.
struct Stem {
    std::string Text;
    std::string Source;
};

// Each stem with each extension: stem index * extensions + extension index.
class ExtensionSwapSet : public CandidateSet {
public:
    ExtensionSwapSet(std::vector<Stem> stems, std::vector<std::string> extensions)
        : CandidateSet(Rule::ExtensionSwap), stems_(std::move(stems)),
          extensions_(std::move(extensions)) {}

    // Multiplied in 64 bits: two sizes that each fit a 32-bit size_t need not fit it together.
    std::uint64_t Count() const override {
        return std::uint64_t{stems_.size()} * extensions_.size();
    }
    // With 3 extensions, index 7 is stem 2 (7 / 3) with extension 1 (7 % 3).
    void AppendCandidate(std::uint64_t index, std::string& text) const override {
        text += stems_[PositionIn(index / extensions_.size(), stems_.size())].Text;
        text += extensions_[Remainder(index, extensions_.size())];
    }
    std::string SourceOf(std::uint64_t index) const override {
        return stems_[PositionIn(index / extensions_.size(), stems_.size())].Source;
    }
    void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                  CandidateTrial& trial) const override {
        for (std::uint64_t index = begin; index < end;) {
            const std::string& stem =
                stems_[PositionIn(index / extensions_.size(), stems_.size())].Text;
            text.resize(2);
            text += stem;
            const std::uint64_t stop =
                std::min(end, (index / extensions_.size() + 1) * extensions_.size());
            // A slice may begin in the middle of a stem's extensions, so the first round starts at
            // the remainder; later rounds start at 0.
            for (std::size_t extension = Remainder(index, extensions_.size()); index < stop;
                 ++index, ++extension) {
                // Cuts back to the prefix and the stem, so that only the extension is written anew
                // for each candidate.
                text.resize(2 + stem.size());
                text += extensions_[extension];
                trial.Try(index, text);
            }
        }
    }

private:
    std::vector<Stem> stems_;
    std::vector<std::string> extensions_;
};

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Keeps the order of first arrival and drops empty forms. The search is linear, which suits the
// handful of forms one string has.
void AddOnce(std::vector<std::string>& forms, std::string form) {
    if (!form.empty() && std::find(forms.begin(), forms.end(), form) == forms.end()) {
        forms.push_back(std::move(form));
    }
}
} // namespace

// The plain way, for sets without a faster one. The buffer must hold its two-character prefix on
// entry; the resize drops the previous candidate and leaves that prefix. An override must hand
// over the same indices with the same texts.
void CandidateSet::TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                            CandidateTrial& trial) const {
    for (std::uint64_t index = begin; index < end; ++index) {
        text.resize(2);
        AppendCandidate(index, text);
        trial.Try(index, text);
    }
}

std::string_view RuleWord(Rule rule) {
    switch (rule) {
    case Rule::Seen:
        return "seen";
    case Rule::HarvestFolder:
        return "harvest-folder";
    case Rule::NumberRun:
        return "number";
    case Rule::ExtensionSwap:
        return "extension";
    case Rule::ListFolder:
        return "list-folder";
    case Rule::Media:
        return "media";
    case Rule::WordFolder:
        return "word-folder";
    case Rule::WordStem:
        return "word-stem";
    }
    // Reached only by a value that none of the cases names.
    return "made";
}

// Rules that IsSeen accepts share the one word "seen"; the others keep their own word behind
// "made/".
std::string HowText(Rule rule) {
    return IsSeen(rule) ? "seen" : "made/" + std::string(RuleWord(rule));
}

// Cuts each line after each of its separators: "a/b/c.txt" gives "a/" and "a/b/", and "/a//b"
// gives just "/a/". Folders that differ only in the separator's style or in case stay apart.
KnownFolders FoldersOf(const NameList& lines) {
    std::set<std::string, std::less<>> folders;
    for (const std::string_view line : lines) {
        for (std::size_t end = line.find_first_of("/\\"); end != std::string_view::npos;
             end = line.find_first_of("/\\", end + 1)) {
            // A leading separator or two in a row make no folder of their own.
            if (end > 0 && !IsSeparator(line[end - 1])) {
                folders.emplace(line.substr(0, end + 1));
            }
        }
    }
    // The vector gives each folder a fixed position, which UnderFoldersSet uses as the remainder
    // part of its indices.
    return std::make_shared<const std::vector<std::string>>(folders.begin(), folders.end());
}

// One pass over the lines collects the parts for all three rules, then each rule with something to
// vary becomes a set. The source kept with a part is the first line that gave it.
std::vector<std::shared_ptr<const CandidateSet>> ListRuleSets(const NameList& lines,
                                                              const KnownFolders& folders) {
    std::array<std::vector<NumberTemplate>, kWidestNumberRun + 1> templates;
    std::unordered_set<std::string> templateKeys;
    std::vector<Stem> stems;
    // Holds views into the list's own text, as filesSeen does, so the lines must stay in place
    // until the function returns.
    std::unordered_set<std::string_view> stemsSeen;
    std::set<std::string, std::less<>> extensions;
    auto files = std::make_shared<UnderFoldersSet>(Rule::ListFolder, folders);
    std::unordered_set<std::string_view> filesSeen;

    for (const std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        // Each run of digits makes a template of its own with the other runs left as written:
        // "map01_12.bsp" gives "map" + two digits + "_12.bsp" and "map01_" + two digits + ".bsp".
        for (std::size_t start = 0; start < line.size();) {
            if (!IsAsciiDigit(line[start])) {
                ++start;
                continue;
            }
            std::size_t end = start;
            while (end < line.size() && IsAsciiDigit(line[end])) {
                ++end;
            }
            const std::size_t width = end - start;
            // A longer run is passed over whole; no part of it is varied.
            if (width <= kWidestNumberRun) {
                // The digits are left out, so "map01" and "map02" share one template, while the
                // width keeps "map1" apart from "map01". The zero bytes mark where the prefix and
                // the width end.
                std::string key = std::string(line.substr(0, start)) + '\0' +
                                  std::to_string(width) + '\0' + std::string(line.substr(end));
                if (templateKeys.insert(std::move(key)).second) {
                    templates[width].push_back({std::string(line.substr(0, start)),
                                                std::string(line.substr(end)), ListSource(line)});
                }
            }
            start = end;
        }
        const std::size_t dot = ExtensionStart(line);
        if (dot != std::string_view::npos) {
            // Kept with its dot and in its own case, so ".TGA" and ".tga" count as two extensions.
            extensions.emplace(line.substr(dot));
            if (stemsSeen.insert(line.substr(0, dot)).second) {
                stems.push_back({std::string(line.substr(0, dot)), ListSource(line)});
            }
        }
        const std::string_view file = line.substr(FileStart(line));
        // A line that ends in a separator names a folder and has no file part to add.
        if (!file.empty() && filesSeen.insert(file).second) {
            files->Add(std::string(file), ListSource(line));
        }
    }

    std::vector<std::shared_ptr<const CandidateSet>> sets;
    for (std::size_t width = 1; width <= kWidestNumberRun; ++width) {
        if (!templates[width].empty()) {
            sets.push_back(std::make_shared<NumberRunSet>(width, std::move(templates[width])));
        }
    }
    // With a single extension, each stem would only give back the line it was cut from.
    if (!stems.empty() && extensions.size() > 1) {
        sets.push_back(std::make_shared<ExtensionSwapSet>(
            std::move(stems), std::vector<std::string>(extensions.begin(), extensions.end())));
    }
    // Empty also when the list has no folders. UnderFoldersSet divides by their number, so such a
    // set is not handed on.
    if (!files->Empty()) {
        sets.push_back(std::move(files));
    }
    return sets;
}

void TextSet::Add(std::string_view text, const std::string& source) {
    if (sources_.empty() || sources_.back() != source) {
        const auto [where, added] =
            sourceNumbers_.emplace(source, static_cast<std::uint32_t>(sources_.size()));
        if (added) {
            sources_.push_back(source);
        }
        sourceOf_.push_back(where->second);
    } else {
        sourceOf_.push_back(static_cast<std::uint32_t>(sources_.size() - 1));
    }
    if (texts_.size() + text.size() > UINT32_MAX) {
        throw std::length_error("A set of texts outgrew its four-gigabyte buffer");
    }
    texts_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
}

void TextSet::Reserve(std::size_t count, std::size_t bytes) {
    texts_.reserve(texts_.size() + bytes);
    ends_.reserve(ends_.size() + count);
    sourceOf_.reserve(sourceOf_.size() + count);
}

void TextSet::AppendCandidate(std::uint64_t index, std::string& text) const {
    text += At(PositionIn(index, ends_.size()));
}

std::string TextSet::SourceOf(std::uint64_t index) const {
    return sources_[sourceOf_[PositionIn(index, sourceOf_.size())]];
}

void UnderFoldersSet::Add(std::string_view fileName, const std::string& source) {
    // Only a set made with its own files is added to, before it is shared.
    std::const_pointer_cast<TextSet>(files_)->Add(fileName, source);
}

std::pair<std::size_t, std::size_t> UnderFoldersSet::FolderAndFile(std::uint64_t index) const {
    const std::size_t files = static_cast<std::size_t>(files_->Count());
    if (order_ == Order::FileByFile) {
        return {Remainder(index, folders_->size()), PositionIn(index / folders_->size(), files)};
    }
    return {PositionIn(index / files, folders_->size()), Remainder(index, files)};
}

void UnderFoldersSet::AppendCandidate(std::uint64_t index, std::string& text) const {
    const auto [folder, file] = FolderAndFile(index);
    text += (*folders_)[folder];
    text += files_->At(file);
}

void UnderFoldersSet::TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                               CandidateTrial& trial) const {
    const std::vector<std::string>& folders = *folders_;
    const TextSet& files = *files_;
    // The outer part is written once for a run of the inner one.
    const std::uint64_t inner = order_ == Order::FileByFile ? folders.size() : files.Count();
    for (std::uint64_t index = begin; index < end;) {
        const auto [firstFolder, firstFile] = FolderAndFile(index);
        const std::uint64_t stop = std::min(end, (index / inner + 1) * inner);
        if (order_ == Order::FileByFile) {
            const std::string_view file = files.At(firstFile);
            for (std::size_t folder = firstFolder; index < stop; ++index, ++folder) {
                text.resize(2);
                text += folders[folder];
                text += file;
                trial.Try(index, text);
            }
        } else {
            text.resize(2);
            text += folders[firstFolder];
            const std::size_t stem = text.size();
            for (std::size_t file = firstFile; index < stop; ++index, ++file) {
                text.resize(stem);
                text += files.At(file);
                trial.Try(index, text);
            }
        }
    }
}

std::string UnderFoldersSet::SourceOf(std::uint64_t index) const {
    return files_->SourceOf(FolderAndFile(index).second);
}

// For ".\Tex\Sky.png" the spellings are that, "./Tex/Sky.png" and both without their first two
// characters; with the lower-case form of each, eight forms come back.
std::vector<std::string> HarvestedForms(std::string_view found) {
    std::vector<std::string> spellings;
    AddOnce(spellings, std::string(found));
    AddOnce(spellings, Replaced(std::string(found), '\\', '/'));
    AddOnce(spellings, Replaced(std::string(found), '/', '\\'));
    // The count is fixed before the loop, because the loop appends to the same vector: shortened
    // spellings are not shortened again. Elements are reached by index, since an append may move
    // them.
    const std::size_t written = spellings.size();
    for (std::size_t i = 0; i < written; ++i) {
        if (spellings[i].starts_with("./") || spellings[i].starts_with(".\\")) {
            AddOnce(spellings, spellings[i].substr(2));
        }
        // A path the data writes from its root ("/textures/sky.png") is listed without it.
        const std::size_t rooted = spellings[i].find_first_not_of("/\\");
        // Position 0 means there is nothing to cut, and npos that the string holds only
        // separators.
        if (rooted > 0 && rooted != std::string::npos) {
            AddOnce(spellings, spellings[i].substr(rooted));
        }
    }
    std::vector<std::string> forms;
    for (const std::string& spelling : spellings) {
        AddOnce(forms, spelling);
        AddOnce(forms, AsciiLowered(spelling));
    }
    return forms;
}

// "img/Sky.PNG" gives "Sky.PNG" and "sky.png"; "12.5" has no letter and "img/" has an empty file
// part, so both give nothing.
std::vector<std::string> HarvestedFileNames(std::string_view found) {
    const std::string_view file = found.substr(FileStart(found));
    std::vector<std::string> names;
    if (file.find('.') == std::string_view::npos ||
        std::none_of(file.begin(), file.end(), IsAsciiLetter) ||
        file.find_first_not_of('.') == std::string_view::npos) {
        return names;
    }
    AddOnce(names, std::string(file));
    AddOnce(names, AsciiLowered(std::string(file)));
    return names;
}

} // namespace gritwheel
