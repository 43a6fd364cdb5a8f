/*
 * Creates a folder of its own for a test and deletes it on destruction; path_ is the sole record
 * of ownership, and an empty path_ means there is nothing to delete.
 */
#include "TempFolder.h"

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace gritwheel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    static unsigned counter = 0;
    // A name that is already taken moves on to the next counter value; another error ends the
    // search.
    for (;;) {
        const fs::path candidate =
            fs::temp_directory_path() / ("gritwheel-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(counter++));
        if (CreateDirectoryA(candidate.string().c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error("cannot create " + candidate.string());
        }
    }
#else
    std::string pattern = (fs::temp_directory_path() / "gritwheel-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern, so path_ is set only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
#endif
}

// The exchange empties the source, whose destructor then skips the removal.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        std::error_code ignored; // a leftover temporary folder is no reason to fail a test
        fs::remove_all(path_, ignored);
    }
}

} // namespace gritwheel::testing
