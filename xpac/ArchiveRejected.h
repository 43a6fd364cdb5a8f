#pragma once

#include "RunTexts.h"
#include "platform/Error.h"

#include <string>

namespace gritwheel {

// An archive whose header is refused, where a command needs its entries; the message names it.
class ArchiveRejected : public Error {
public:
    explicit ArchiveRejected(const std::string& archive)
        : Error(archive + ": " + kInvalidArchiveText) {}
};

} // namespace gritwheel
