#pragma once

#include "CandidateRules.h"
#include "EvidenceTexts.h"
#include "namebase/NameList.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gritwheel {

// What the list's own names look like: a found name with an extension (or none) or a kind of
// byte (a lower-case letter, an upper-case one, a digit, or any other byte itself) that no listed
// name has is at most a guess.
class NamePlausibility {
public:
    explicit NamePlausibility(const NameList& lines);
    bool Plausible(std::string_view name) const;
    // Whether every byte of `text` is of a kind some listed name has.
    bool PlausibleBytes(std::string_view text) const;
    // Each extension of the list with its dot, in lower case.
    const std::set<std::string, std::less<>>& Extensions() const { return extensions_; }

private:
    std::array<bool, 256> bytes_{};
    std::set<std::string, std::less<>> extensions_;
    bool bare_ = false; // a listed name without an extension
};

// The extension of a name's file part with its dot, in lower case; empty when it has none.
std::string ExtensionOf(std::string_view name);

// The separator the list writes most: "/" or "\".
char SeparatorOf(const NameList& lines);

// Each word, put into a shape: prefix + word + middle (+ word again) + suffix. Candidate index:
// shape index * words + word index.
struct WordShape {
    std::string Prefix;
    std::string Middle;
    bool Twice = false;
    std::string Suffix;
};

class WordSet : public CandidateSet {
public:
    WordSet(Rule rule, std::vector<WordShape> shapes, std::shared_ptr<const TextSet> words)
        : CandidateSet(rule), shapes_(std::move(shapes)), words_(std::move(words)) {}

    std::uint64_t Count() const override { return shapes_.size() * words_->Count(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;

private:
    std::vector<WordShape> shapes_;
    // Each word with its first source.
    std::shared_ptr<const TextSet> words_;
};

// The names the data and the rounds so far give, and what has been tried with them: each round
// tries only what is new, new file names under every folder and every file name under new
// folders, new shapes for every word. What the data gives is held within a bound: past it the
// least supported texts are left out, and the folders of the data's own are tried under a bound
// on their candidates, the best supported first; both are counted by rule.
class EvidenceRounds {
public:
    // `plausibility` lives as long as this.
    EvidenceRounds(char separator, const NamePlausibility& plausibility)
        : separator_(separator), plausibility_(plausibility) {}

    // A path harvested from text-like or plain binary data, with its source.
    void AddHarvestedPath(std::string_view path, const std::string& source, EvidenceTrust trust);
    // A bare word of text data.
    void AddWord(std::string_view word, const std::string& source);
    // A listed or found name: its folders and file name join the ones the rules use.
    void AddName(std::string_view name, const std::string& source);

    // The sets of what is new since the last call; empty when nothing is.
    std::vector<std::shared_ptr<const CandidateSet>> NewSets();
    // Takes what is known now as tried: the list's own rules cover its names under its folders.
    void MarkTried();

    // Texts of the data left out beyond the bound on what is held, by the rule that would
    // have used them.
    const std::array<std::uint64_t, kRuleCount>& TextsLeftOut() const { return textsLeftOut_; }
    // Candidates of the data's own folders left out beyond the bound on them.
    const std::array<std::uint64_t, kRuleCount>& CandidatesLeftOut() const {
        return candidatesLeftOut_;
    }

private:
    // Sources are kept once each, in a row: a list's lines or a file's strings come together.
    std::uint32_t SourceNumber(const std::string& source);
    const std::string& SourceOf(const EvidenceTexts& texts, std::size_t i) const {
        return sources_[texts.SourceAt(i)];
    }
    void AddFromData(EvidenceTexts& texts, std::string_view item, std::uint32_t source,
                     EvidenceTrust trust);
    // Each of `items` once, trusted as `trust` where it looks like a listed name (a whole one
    // with `wholeNames`, else by its bytes), else as unlikely.
    void AddFromData(EvidenceTexts& texts, std::vector<std::string> items, std::uint32_t source,
                     EvidenceTrust trust, bool wholeNames);
    // Leaves out the least supported texts of the data until they take `keepBytes`, counted
    // for `rules`.
    void LeaveOutLeastSupported(EvidenceTexts& texts, std::size_t keepBytes,
                                const std::vector<Rule>& rules);
    std::vector<std::string> sources_;

    char separator_;
    const NamePlausibility& plausibility_;
    EvidenceTexts folders_;
    EvidenceTexts harvestedFiles_; // file names and path ends from the data
    EvidenceTexts namedFiles_;     // file names of listed and found names
    EvidenceTexts namedCases_;     // the same in lower case and capitalised
    EvidenceTexts words_;
    // A folder's child folders, and the files directly in each folder.
    std::map<std::string, std::set<std::string>, std::less<>> children_;
    std::map<std::string, std::set<std::string>, std::less<>> filesIn_;
    std::set<std::string, std::less<>> shapesTried_;
    // What the list's own texts took when they were marked tried: the bound is on the rest.
    std::array<std::size_t, 3> listedBytes_{};
    std::array<std::uint64_t, kRuleCount> textsLeftOut_{};
    std::array<std::uint64_t, kRuleCount> candidatesLeftOut_{};
    std::array<std::uint64_t, kRuleCount> dataFolderCandidatesLeft_{};
    bool dataFolderBoundSet_ = false;
};

} // namespace gritwheel
