#pragma once

#include <string>

namespace gritwheel {

// A JSON string literal for 8-bit text: UTF-8 as it is, other bytes read as Latin-1.
std::string JsonString(const std::string& text);

bool IsValidUtf8(const std::string& text);

// Upper-case hexadecimal digits, two for each byte.
std::string HexBytes(const std::string& bytes);

// The name members of an entry's object: "name", and for a name that is not UTF-8 also
// "name_bytes" with its bytes in hexadecimal, since its Latin-1 reading may match another name's.
std::string JsonNameMembers(const std::string& name);
// The same under another key: KEY, and KEY_bytes.
std::string JsonNameMembers(const std::string& key, const std::string& name);

} // namespace gritwheel
