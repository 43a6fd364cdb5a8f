#pragma once

#include <string>

namespace gritwheel {

// The error box's rule, which the companion's error lines follow too: a period is added unless
// the message is empty or its last byte is 0x2E ('.') or below.
std::string WithClosingPeriod(const std::string& message);

} // namespace gritwheel
