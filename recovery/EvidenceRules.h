#pragma once

#include "CandidateRules.h"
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
    WordSet(Rule rule, std::vector<WordShape> shapes,
            std::shared_ptr<const std::vector<std::pair<std::string, std::string>>> words)
        : CandidateSet(rule), shapes_(std::move(shapes)), words_(std::move(words)) {}

    std::uint64_t Count() const override { return std::uint64_t{shapes_.size()} * words_->size(); }
    void AppendCandidate(std::uint64_t index, std::string& text) const override;
    std::string SourceOf(std::uint64_t index) const override;

private:
    std::vector<WordShape> shapes_;
    // Each word with its first source.
    std::shared_ptr<const std::vector<std::pair<std::string, std::string>>> words_;
};

// The names the data and the rounds so far give, and what has been tried with them: each round
// tries only what is new, new file names under every folder and every file name under new
// folders, new shapes for every word.
class EvidenceRounds {
public:
    explicit EvidenceRounds(char separator) : separator_(separator) {}

    // A path harvested from text-like or plain binary data, with its source.
    void AddHarvestedPath(std::string_view path, const std::string& source);
    // A bare word of text data.
    void AddWord(std::string_view word, const std::string& source);
    // A listed or found name: its folders and file name join the ones the rules use.
    void AddName(std::string_view name, const std::string& source);

    // The sets of what is new since the last call; empty when nothing is.
    std::vector<std::shared_ptr<const CandidateSet>> NewSets();
    // Takes what is known now as tried: the list's own rules cover its names under its folders.
    void MarkTried();

private:
    struct Known {
        // Each with its first source's number; the texts stay where they are put.
        std::unordered_map<std::string, std::uint32_t> Items;
        std::vector<const std::string*> Order; // in the order they came
        std::size_t Used = 0;                  // how many were tried
        const std::string& At(std::size_t i) const { return *Order[i]; }
    };
    // Sources are kept once each, in a row: a list's lines or a file's strings come together.
    std::uint32_t SourceNumber(const std::string& source);
    const std::string& SourceOf(const Known& known, const std::string& item) const {
        return sources_[known.Items.find(item)->second];
    }
    static bool Add(Known& known, std::string item, std::uint32_t source);
    bool AddFromData(Known& known, std::string item, std::uint32_t source);
    std::vector<std::string> sources_;

    char separator_;
    Known folders_;
    Known harvestedFiles_; // file names and path ends from the data
    Known namedFiles_;     // file names of listed and found names
    Known namedCases_;     // the same in lower case and capitalised
    Known words_;
    // A folder's child folders, and the files directly in each folder.
    std::map<std::string, std::set<std::string>, std::less<>> children_;
    std::map<std::string, std::set<std::string>, std::less<>> filesIn_;
    std::set<std::string, std::less<>> shapesTried_;
    std::size_t bytesFromData_ = 0;
};

} // namespace gritwheel
