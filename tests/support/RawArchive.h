#pragma once

#include "xpac/XpacRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gritwheel::testing {

// The header and records of an archive, written as given in either byte order, with no data:
// the records' ranges point wherever a test wants them, its header may lie about the count.
std::string RawArchive(const XpacHeader& header, const std::vector<XpacEntry>& records,
                       bool bigEndian = false);
// The same with a header that holds only the count.
std::string RawArchive(std::uint32_t count, const std::vector<XpacEntry>& records,
                       bool bigEndian = false);

} // namespace gritwheel::testing
