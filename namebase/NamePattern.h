#pragma once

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
class NamePattern {
public:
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
    // Whether the tokens that take one byte each at either end of the pattern take the name's
    // first and last bytes: needed for a match, and cheap to tell.
    bool EndsCanMatch(std::string_view name) const;

    std::vector<Token> tokens_;
    bool ignoreCase_;
};

} // namespace gritwheel
