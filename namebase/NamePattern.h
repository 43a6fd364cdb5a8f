#pragma once

#include "platform/Error.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

// A glob over a resolved name, whose parts "/" separates: "*" any run of bytes within a part,
// "?" one byte within a part, "[...]" one byte of a set within a part (ranges a-z, "!" or "^"
// first for the bytes not in it, a "]" first is one of them), "**" any run across parts, and
// "**/" at the start or after a "/" any number of whole folders, none included. A "[" with no
// closing "]" is itself. The whole name must match; with `ignoreCase`, ASCII letters match
// either case.
// The longest pattern taken: far beyond any path, and a bound on the work a name costs.
inline constexpr std::size_t kLongestPattern = 4096;

class PatternTooLong : public Error {
public:
    using Error::Error;
};

class NamePattern {
public:
    // Raises PatternTooLong beyond kLongestPattern bytes.
    NamePattern(std::string_view pattern, bool ignoreCase);

    bool Matches(std::string_view name) const;

private:
    enum class Kind { Byte, AnyByte, Set, Star, AnyRun, Folders };
    struct Token {
        Kind What = Kind::Byte;
        char Byte = 0;
        std::vector<bool> InSet; // Set: 256 flags
    };

    bool TokenTakes(const Token& token, char byte) const;
    // Whether a token of this kind after the last one adds nothing it does not take already
    // (the last becomes "**" when this is "**").
    bool MergesIntoLast(Kind kind) const;
    // Whether the token may also take no byte at all.
    static bool TakesNothingToo(Kind kind);
    // Drops the states that a star among them covers; the rest stay, highest first.
    void DropCoveredStates(std::vector<std::size_t>& states) const;
    // Whether the tokens that take one byte each at either end of the pattern take the name's
    // first and last bytes: needed for a match, and cheap to tell.
    bool EndsCanMatch(std::string_view name) const;

    std::vector<Token> tokens_;
    // For each star, the first token whose states it covers.
    std::vector<std::size_t> coveredFrom_;
    // The "**" from which on the pattern takes any rest of a name, or the token count.
    std::size_t acceptingRun_ = 0;
    bool ignoreCase_;
};

} // namespace gritwheel
