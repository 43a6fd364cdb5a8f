/*
 * Asks std::filesystem for a size with the error_code overload, so failure gives 0, not an
 * exception.
 */
#include "FileSize.h"

#include <filesystem>

namespace gritwheel {

std::uint64_t ReportedFileSize(const std::string& path) {
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    return unknown ? 0 : static_cast<std::uint64_t>(size);
}

} // namespace gritwheel
