#include "NamePattern.h"

#include <algorithm>
#include <functional>

namespace gritwheel {

namespace {
char Folded(char byte, bool ignoreCase) {
    return ignoreCase && byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// The set's flags from "[" at `at`; `at` ends after its "]". False when it is not closed.
bool ReadSet(std::string_view pattern, std::size_t& at, bool ignoreCase, std::vector<bool>& set) {
    std::size_t i = at + 1;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    std::vector<bool> flags(256, false);
    // A "]" in this first place is a member and not the end, so "[]a]" is the set of "]" and "a".
    const std::size_t first = i;
    while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
        auto low = static_cast<unsigned char>(pattern[i]);
        auto high = low;
        // A "-" makes a range only with a byte after it that is not the closing "]": "[a-]" holds
        // "a" and "-". A range that runs backwards, such as "z-a", sets no flag.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            high = static_cast<unsigned char>(pattern[i + 2]);
            i += 2;
        }
        // The counter is wider than a byte, so a range that ends at 255 still ends the loop.
        for (unsigned byte = low; byte <= high; ++byte) {
            flags[byte] = true;
        }
        ++i;
    }
    // `at` and `set` are still untouched here, so the constructor can take the "[" as a plain byte
    // and read on right after it.
    if (i >= pattern.size()) {
        return false;
    }
    // Must come before the flip: "[!a]" first marks both "a" and "A", and the flip then excludes
    // both. In the other order "A" would bring "a" back in.
    if (ignoreCase) {
        for (unsigned byte = 'A'; byte <= 'Z'; ++byte) {
            const bool either = flags[byte] || flags[byte - 'A' + 'a'];
            flags[byte] = either;
            flags[byte - 'A' + 'a'] = either;
        }
    }
    if (negated) {
        flags.flip();
    }
    set = std::move(flags);
    at = i + 1;
    return true;
}
} // namespace

NamePattern::NamePattern(std::string_view pattern, bool ignoreCase) : ignoreCase_(ignoreCase) {
    if (pattern.size() > kLongestPattern) {
        throw PatternTooLong("The name pattern \"" + std::string(pattern.substr(0, 32)) +
                             "...\" is " + std::to_string(pattern.size()) +
                             " bytes long; a pattern may be at most " +
                             std::to_string(kLongestPattern));
    }
    std::size_t i = 0;
    while (i < pattern.size()) {
        Token token;
        const char c = pattern[i];
        if (c == '*' && i + 1 < pattern.size() && pattern[i + 1] == '*') {
            const bool partStart = i == 0 || pattern[i - 1] == '/';
            if (partStart && i + 2 < pattern.size() && pattern[i + 2] == '/') {
                token.What = Kind::Folders;
                i += 3;
            } else {
                token.What = Kind::AnyRun;
                i += 2;
            }
        } else if (c == '*') {
            token.What = Kind::Star;
            ++i;
        } else if (c == '?') {
            token.What = Kind::AnyByte;
            ++i;
        } else if (c == '[' && ReadSet(pattern, i, ignoreCase, token.InSet)) {
            token.What = Kind::Set;
        } else {
            token.Byte = Folded(c, ignoreCase);
            ++i;
        }
        // A run of stars takes what its widest star takes: one token stands for it, so that a
        // pattern of thousands of stars costs what one costs.
        if (!tokens_.empty() && MergesIntoLast(token.What)) {
            if (token.What == Kind::AnyRun) {
                tokens_.back().What = Kind::AnyRun;
            }
            continue;
        }
        tokens_.push_back(std::move(token));
    }
    // A "**" that only stars follow takes whatever is left of a name.
    acceptingRun_ = tokens_.size();
    for (std::size_t t = tokens_.size(); t-- > 0 && TakesNothingToo(tokens_[t].What);) {
        if (tokens_[t].What == Kind::AnyRun) {
            acceptingRun_ = t;
        }
    }
    // What each star covers (see DropCoveredStates): back to the last token before it that may
    // take a "/", for "*"; every earlier token, for "**".
    coveredFrom_.resize(tokens_.size(), 0);
    std::size_t afterSlash = 0;
    for (std::size_t t = 0; t < tokens_.size(); ++t) {
        const Token& token = tokens_[t];
        coveredFrom_[t] = token.What == Kind::Star ? afterSlash : 0;
        if (token.What == Kind::AnyRun || token.What == Kind::Folders ||
            (token.What == Kind::Byte && token.Byte == '/')) {
            afterSlash = t + 1;
        }
    }
}

// Answers for the kinds that take exactly one byte; the others give false here, since Matches
// works out their lengths itself.
bool NamePattern::TokenTakes(const Token& token, char byte) const {
    switch (token.What) {
    case Kind::Byte:
        return Folded(byte, ignoreCase_) == token.Byte;
    case Kind::AnyByte:
        return byte != '/';
    case Kind::Set:
        return byte != '/' && token.InSet[static_cast<unsigned char>(byte)];
    default:
        return false;
    }
}

bool NamePattern::EndsCanMatch(std::string_view name) const {
    const auto takesOneByte = [](const Token& token) {
        return token.What == Kind::Byte || token.What == Kind::AnyByte || token.What == Kind::Set;
    };
    std::size_t lead = 0;
    for (; lead < tokens_.size() && takesOneByte(tokens_[lead]); ++lead) {
        if (lead >= name.size() || !TokenTakes(tokens_[lead], name[lead])) {
            return false;
        }
    }
    // No token of variable length: the pattern fits names of exactly its own length, and an empty
    // pattern only the empty name.
    if (lead == tokens_.size()) {
        return name.size() == lead;
    }
    // Walks back to the first token of variable length. The size test keeps both ends from
    // claiming the same byte: "ab*ba" against "aba" fails at the second token from the end, which
    // needs 2 + 2 bytes where the name has 3.
    for (std::size_t t = tokens_.size(); t-- > lead && takesOneByte(tokens_[t]);) {
        const std::size_t fromEnd = tokens_.size() - t;
        if (name.size() < lead + fromEnd || !TokenTakes(tokens_[t], name[name.size() - fromEnd])) {
            return false;
        }
    }
    return true;
}

bool NamePattern::Matches(std::string_view name) const {
    // Most names of an archive fail on their first or last bytes.
    if (!EndsCanMatch(name)) {
        return false;
    }
    // The pattern read as an automaton over the name, one byte at a time, keeping the set of
    // states it may be in: state 2t is "before token t", 2t + 1 "inside a folder" of the "**/"
    // token t, and 2T the end. The work is at most the states times the bytes; a star in the
    // set makes the states it stands for redundant, which keeps the set small for runs of
    // stars such as "*a*a*a", which backtracking would take exponential time over.
    const std::size_t end = 2 * tokens_.size();
    // Kept from name to name on each thread: a filter over a million names makes none.
    thread_local std::vector<std::size_t> now;
    thread_local std::vector<std::size_t> next;
    // The byte at which each state last joined a set, so that none joins one twice.
    thread_local std::vector<std::size_t> joinedAt;
    now.clear();
    joinedAt.assign(end + 1, 0);
    std::size_t step = 1;
    const auto join = [&](std::vector<std::size_t>& set, std::size_t state) {
        // The state and those that its star, "**" or "**/" reaches without taking a byte.
        while (joinedAt[state] != step) {
            joinedAt[state] = step;
            set.push_back(state);
            if (state == end || state % 2 == 1 || !TakesNothingToo(tokens_[state / 2].What)) {
                return;
            }
            state += 2;
        }
    };
    join(now, 0);
    if (acceptingRun_ < tokens_.size() && joinedAt[2 * acceptingRun_] == step) {
        return true;
    }
    for (const char byte : name) {
        ++step;
        next.clear();
        for (const std::size_t state : now) {
            if (state == end) {
                continue;
            }
            const std::size_t t = state / 2;
            const Token& token = tokens_[t];
            if (state % 2 == 1) {
                // Inside a folder: more of its name, or its "/" and then any further folder.
                join(next, byte == '/' ? 2 * t : state);
                continue;
            }
            switch (token.What) {
            case Kind::Star:
                if (byte != '/') {
                    join(next, state);
                }
                break;
            case Kind::AnyRun:
                join(next, state);
                break;
            case Kind::Folders:
                if (byte != '/') {
                    join(next, state + 1);
                }
                break;
            default:
                if (TokenTakes(token, byte)) {
                    join(next, state + 2);
                }
                break;
            }
        }
        if (next.empty()) {
            return false;
        }
        if (acceptingRun_ < tokens_.size() && joinedAt[2 * acceptingRun_] == step) {
            return true;
        }
        DropCoveredStates(next);
        std::swap(now, next);
    }
    return joinedAt[end] == step;
}

bool NamePattern::MergesIntoLast(Kind kind) const {
    const Kind last = tokens_.back().What;
    switch (kind) {
    case Kind::Star:
    case Kind::AnyRun:
        // "**" after "*" or "**" takes any run, "*" after "*" any run within the part.
        return last == Kind::AnyRun || last == Kind::Star;
    case Kind::Folders:
        // Any number of folders, twice over, is any number of folders.
        return last == Kind::Folders;
    default:
        return false;
    }
}

bool NamePattern::TakesNothingToo(Kind kind) {
    return kind == Kind::Star || kind == Kind::AnyRun || kind == Kind::Folders;
}

void NamePattern::DropCoveredStates(std::vector<std::size_t>& states) const {
    // A state before a star covers every state of the tokens from coveredFrom_ up to the star:
    // whatever those tokens take on the way to the star, the star takes as well, so any match
    // from them is a match from the star.
    std::sort(states.begin(), states.end(), std::greater<>());
    std::size_t lowestCovered = tokens_.size();
    std::size_t kept = 0;
    for (const std::size_t state : states) {
        const std::size_t t = state / 2;
        if (t >= tokens_.size() || t < lowestCovered) {
            states[kept++] = state;
        }
        if (state % 2 == 0 && t < tokens_.size() &&
            (tokens_[t].What == Kind::Star || tokens_[t].What == Kind::AnyRun)) {
            lowestCovered = std::min(lowestCovered, coveredFrom_[t]);
        }
    }
    states.resize(kept);
}

} // namespace gritwheel
