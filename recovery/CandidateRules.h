#pragma once

#include "CandidateSet.h"
#include "namebase/NameList.h"

#include <memory>
#include <string>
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

// Texts given one by one, each with its source; for harvested strings in their forms.
class TextSet : public CandidateSet {
public:
    explicit TextSet(Rule rule) : CandidateSet(rule) {}

    void Add(std::string text, const std::string& source);
    bool Empty() const { return texts_.empty(); }

    std::uint64_t Count() const override { return texts_.size(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;

private:
    friend class UnderFoldersSet;
    std::vector<std::string> texts_;
    std::vector<std::uint32_t> sourceOf_;
    std::vector<std::string> sources_;
};

// File names, each under every known folder.
class UnderFoldersSet : public CandidateSet {
public:
    UnderFoldersSet(Rule rule, KnownFolders folders) : CandidateSet(rule), folders_(folders) {}

    void Add(std::string fileName, const std::string& source);
    bool Empty() const { return files_.Empty() || folders_->empty(); }

    std::uint64_t Count() const override { return files_.Count() * folders_->size(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;
    void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                  CandidateTrial& trial) const override;

private:
    KnownFolders folders_;
    TextSet files_{Rule::Seen};
};

// The forms a harvested string is tried in: as found, with "\" and "/" each turned into the
// other, without a leading "./" or ".\" or leading separators, each in its own case and in lower
// case; no repeats.
std::vector<std::string> HarvestedForms(std::string_view found);
// The file parts of those forms that look like file names (a letter and a dot), in own and
// lower case; empty when the string ends in a separator.
std::vector<std::string> HarvestedFileNames(std::string_view found);

} // namespace gritwheel
