#pragma once

#include <string>

namespace gritwheel::cli {

// A JSON string literal for 8-bit text: UTF-8 as it is, other bytes read as Latin-1.
std::string JsonString(const std::string& text);

bool IsValidUtf8(const std::string& text);

} // namespace gritwheel::cli
