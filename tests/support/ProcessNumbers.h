#pragma once

#include <string>

namespace gritwheel::testing {

// The number of a process that has ended: it names nobody until the system hands it out again,
// which takes many processes.
std::string EndedProcess();

// This process's own number, as the program writes it into its temporary names.
std::string ThisProcess();

} // namespace gritwheel::testing
