#pragma once

#include <string>
#include <string_view>

namespace gritwheel {

// A name as one field of a row and safe on a terminal: tab, line feed, carriage return and
// backslash as \t \n \r \\, every other control byte and DEL as \xHH; bytes from 0x80 on stay.
std::string EscapedName(std::string_view name);

} // namespace gritwheel
