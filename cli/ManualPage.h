#pragma once

#include <string>
#include <string_view>

namespace gritwheel::cli {

// The line of the man page's source where its option list goes.
inline constexpr std::string_view kManualOptionsMark =
    ".\\\" The option list, from the option table.";

// The man page's option list in roff, one tagged paragraph per option of the table.
std::string ManualOptions();

// The man page: `source` with the option list after its mark line. Raises Error when the mark
// is not a line of it.
std::string ManualPage(std::string_view source);

} // namespace gritwheel::cli
