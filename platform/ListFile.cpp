#include "ListFile.h"

#include "InputFile.h"
#include "LineSplitter.h"

namespace gritwheel {

std::vector<std::string> ReadListFile(const std::string& path) {
    const InputFile file(path, Sharing::Readers);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    // The list holds whatever the read returned.
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return SplitLines(bytes);
}

} // namespace gritwheel
