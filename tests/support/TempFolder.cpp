#include "TempFolder.h"

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <atomic>
#include <random>
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace gritwheel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
#ifdef _WIN32
    // A process number alone repeats: Wine's start again with each server it starts for a
    // prefix, and all of them share its temporary folder. A random part keeps programs apart.
    static const std::string program = [] {
        std::random_device random;
        return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random()) +
               std::to_string(random());
    }();
    static std::atomic<unsigned> counter{0};
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() /
                                   ("gritwheel-test-" + program + "-" + std::to_string(counter++));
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
