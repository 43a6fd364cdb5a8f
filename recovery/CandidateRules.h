#pragma once

#include "CandidateSet.h"
#include "namebase/NameList.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gritwheel {

// The folders a list knows: every folder part of its lines and their parents, each ending in
// its separator as written, sorted and without repeats.
using KnownFolders = std::shared_ptr<const std::vector<std::string>>;
KnownFolders FoldersOf(const NameList& lines);

// The widest number run the number rule varies: a run of four digits makes 10000 names.
inline constexpr std::size_t kWidestNumberRun = 4;

// The rules learned from the list, each a set: number runs at their width, the list's
// extensions on its stems, and its file names under its folders.
std::vector<std::shared_ptr<const CandidateSet>> ListRuleSets(const NameList& lines,
                                                              const KnownFolders& folders);

// Texts given one by one, each with its source; for harvested strings in their forms. The texts
// lie back to back in one buffer.
class TextSet : public CandidateSet {
public:
    explicit TextSet(Rule rule) : CandidateSet(rule) {}

    void Add(std::string_view text, const std::string& source);
    // Makes room for `count` more texts of `bytes` in all.
    void Reserve(std::size_t count, std::size_t bytes);
    bool Empty() const { return ends_.empty(); }
    std::string_view At(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return {texts_.data() + begin, ends_[i] - begin};
    }

    std::uint64_t Count() const override { return ends_.size(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;

private:
    std::string texts_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> sourceOf_;
    // Each source once: texts put in an order of their own come from sources in no order.
    std::vector<std::string> sources_;
    std::unordered_map<std::string, std::uint32_t> sourceNumbers_;
};

// File names, each under every known folder: file by file, or folder by folder when the
// folders come best first, so that a cut set leaves out the last folders.
class UnderFoldersSet : public CandidateSet {
public:
    enum class Order { FileByFile, FolderByFolder };
    UnderFoldersSet(Rule rule, KnownFolders folders, Order order = Order::FileByFile)
        : CandidateSet(rule), folders_(std::move(folders)), order_(order),
          files_(std::make_shared<TextSet>(Rule::Seen)) {}
    // File names that other sets may share; they must not change while this set lives.
    UnderFoldersSet(Rule rule, KnownFolders folders, std::shared_ptr<const TextSet> files,
                    Order order)
        : CandidateSet(rule), folders_(std::move(folders)), order_(order),
          files_(std::move(files)) {}

    void Add(std::string_view fileName, const std::string& source);
    bool Empty() const { return files_->Empty() || folders_->empty(); }

    std::uint64_t Count() const override { return files_->Count() * folders_->size(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;
    void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                  CandidateTrial& trial) const override;

private:
    // Candidate `index` as a folder's and a file's position.
    std::pair<std::size_t, std::size_t> FolderAndFile(std::uint64_t index) const;

    KnownFolders folders_;
    Order order_;
    std::shared_ptr<const TextSet> files_;
};

// The forms a harvested string is tried in: as found, with "\" and "/" each turned into the
// other, without a leading "./" or ".\" or leading separators, each in its own case and in lower
// case; no repeats.
std::vector<std::string> HarvestedForms(std::string_view found);
// The file parts of those forms that look like file names (a letter and a dot), in own and
// lower case; empty when the string ends in a separator.
std::vector<std::string> HarvestedFileNames(std::string_view found);

} // namespace gritwheel
