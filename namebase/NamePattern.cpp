/*
 * Turns a glob into a list of tokens once and then tests names against that list. The constructor
 * splits the pattern, with ReadSet resolving a bracket set into 256 flags. Matches first lets
 * EndsCanMatch reject a name on its outer bytes and only then fills a table of token and byte
 * positions. Case is settled in two places: pattern letters are folded and sets widened at
 * construction, while name bytes are folded as they are compared.
 */
#include "NamePattern.h"

#include <cstdint>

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
            // ReadSet has already moved `i` past the "]", so there is no step here.
            token.What = Kind::Set;
        } else {
            // The token keeps its default kind, Byte. Folding it now leaves only the name's byte
            // to fold in TokenTakes.
            token.Byte = Folded(c, ignoreCase);
            ++i;
        }
        tokens_.push_back(std::move(token));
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
    // Most names of an archive fail on their first or last bytes; the table below costs
    // tokens × bytes and an allocation.
    if (!EndsCanMatch(name)) {
        return false;
    }
    // matched[t * (n + 1) + k]: whether tokens from t on match the name from k on; filled from
    // the end, so each state is settled once and no pattern takes more than tokens × bytes².
    const std::size_t n = name.size();
    std::vector<std::uint8_t> matched((tokens_.size() + 1) * (n + 1), 0);
    const auto at = [&](std::size_t t, std::size_t k) -> std::uint8_t& {
        return matched[t * (n + 1) + k];
    };
    // With no tokens left, only the empty rest of the name matches.
    at(tokens_.size(), n) = 1;
    // Each state reads the row of the next token or a later byte of its own row, so both loops
    // must run downwards.
    for (std::size_t t = tokens_.size(); t-- > 0;) {
        const Token& token = tokens_[t];
        for (std::size_t k = n + 1; k-- > 0;) {
            bool result = false;
            switch (token.What) {
            case Kind::Star:
                // Nothing, or one byte within the part and the star again.
                result = at(t + 1, k) || (k < n && name[k] != '/' && at(t, k + 1));
                break;
            case Kind::AnyRun:
                result = at(t + 1, k) || (k < n && at(t, k + 1));
                break;
            case Kind::Folders: {
                // No folder, or one whole folder ("x/") and then more.
                result = at(t + 1, k);
                if (!result && k < n && name[k] != '/') {
                    const std::size_t slash = name.find('/', k);
                    result = slash != std::string_view::npos && at(t, slash + 1);
                }
                break;
            }
            default:
                result = k < n && TokenTakes(token, name[k]) && at(t + 1, k + 1);
                break;
            }
            at(t, k) = result ? 1 : 0;
        }
    }
    return at(0, 0) != 0;
}

} // namespace gritwheel
