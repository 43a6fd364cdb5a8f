#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gritwheel {

// How a candidate name was made; the first is the only one found whole in text-like data.
enum class Rule : std::uint8_t {
    Seen,          // a string harvested from text-like data, whole, in its forms
    HarvestFolder, // a harvested file name or path end under a known folder
    NumberRun,     // a number run of a listed name, at its width
    ExtensionSwap, // a listed name's stem with another extension of the list
    ListFolder,    // a listed file name under another known folder
    Media,         // a string harvested from inside media data (images, sounds, fonts)
    WordFolder,    // a bare word of text data as a folder beside folders of its kind
    WordStem,      // a bare word of text data with an extension its folder holds
};
inline constexpr std::size_t kRuleCount = 8;

// The rule's own word: "seen", "harvest-folder", "media", ...
std::string_view RuleWord(Rule rule);
// "seen", or "made/" and the rule's word.
std::string HowText(Rule rule);
inline bool IsSeen(Rule rule) {
    return rule == Rule::Seen;
}

// A candidate index, or its quotient by an inner vector's size, as a position in a vector the
// set is made from, checked while it is 64 bits wide: a 32-bit build's size_t holds each
// vector's size but not always a set's count, which is their product.
inline std::size_t PositionIn(std::uint64_t position, std::size_t size) {
    if (position >= size) {
        throw std::out_of_range("Candidate index past the end of its set");
    }
    return static_cast<std::size_t>(position);
}

// Takes each candidate of a set in turn; the search makes one per worker.
class CandidateTrial {
public:
    virtual ~CandidateTrial() = default;
    // `hashedText` is ".\" + the candidate's name.
    virtual void Try(std::uint64_t index, const std::string& hashedText) = 0;
};

// A numbered set of candidate names that all come from one rule, made on demand so that a rule
// costs what it was made from, not what it makes.
class CandidateSet {
public:
    explicit CandidateSet(Rule rule) : rule_(rule) {}
    virtual ~CandidateSet() = default;
    CandidateSet(const CandidateSet&) = delete;
    CandidateSet& operator=(const CandidateSet&) = delete;

    Rule MadeBy() const { return rule_; }
    virtual std::uint64_t Count() const = 0;
    // Appends candidate `index` to `text`; called from several threads at once.
    virtual void AppendCandidate(std::uint64_t index, std::string& text) const = 0;
    // Where candidate `index` came from: an entry, a file or a line of the list.
    virtual std::string SourceOf(std::uint64_t index) const = 0;
    // Hands candidates `begin` to `end` (not included) to `trial`, made in `text`, which holds
    // ".\" and whatever the set left there last time. Sets whose neighbours share most of
    // their text change only what differs.
    virtual void TryRange(std::uint64_t begin, std::uint64_t end, std::string& text,
                          CandidateTrial& trial) const;

private:
    Rule rule_;
};

} // namespace gritwheel
