#include "ListFile.h"

#include "LineSplitter.h"
#include "platform/WholeFile.h"

namespace gritwheel {

NameList ReadListFile(const std::string& path) {
    // The list holds whatever the read returned, split inside the bytes read.
    return SplitLinesInPlace(ReadWholeFile(path));
}

} // namespace gritwheel
