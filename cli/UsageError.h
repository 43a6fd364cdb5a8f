#pragma once

#include "platform/Error.h"

namespace gritwheel::cli {

// A command line the companion does not take; it ends the program with status 2.
class UsageError : public Error {
public:
    using Error::Error;
};

} // namespace gritwheel::cli
