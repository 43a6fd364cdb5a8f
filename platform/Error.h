#pragma once

#include <stdexcept>
#include <string>

namespace gritwheel {

// The base of every error the tool reports to its user; the message is the finished text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the user is told when memory runs out, wherever it happens.
inline constexpr const char* kOutOfMemoryText = "Out of memory";

} // namespace gritwheel
