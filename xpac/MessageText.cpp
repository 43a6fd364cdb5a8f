/*
 * Closes a message with a period, comparing its last byte as unsigned so that bytes from 0x80 up
 * count as above 0x2E.
 */
#include "MessageText.h"

namespace gritwheel {

std::string WithClosingPeriod(const std::string& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= 0x2E) {
        return message;
    }
    return message + ".";
}

} // namespace gritwheel
