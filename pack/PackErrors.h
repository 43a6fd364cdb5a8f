#pragma once

#include "platform/Error.h"

namespace gritwheel {

// A pack that cannot be done as asked; nothing has been written when it is raised.
class PackRefusal : public Error {
public:
    using Error::Error;
};

} // namespace gritwheel
