#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

// Splits raw list bytes into lines: CR LF, lone LF and lone CR each end a line (LF CR is two
// breaks); a final line without a break is a line; a NUL ends the text. Nothing is trimmed.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace gritwheel
