#pragma once

#include "NameList.h"

#include <string>

namespace gritwheel {

// Splits raw list bytes into lines: CR LF, lone LF and lone CR each end a line (LF CR is two
// breaks); a final line without a break is a line; a NUL ends the text. Nothing is trimmed.
// The lines are packed inside the buffer given, so that no second copy is made.
NameList SplitLinesInPlace(std::string bytes);

} // namespace gritwheel
