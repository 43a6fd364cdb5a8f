/*
 * Gives each object its own folder on disk: the process id in the name keeps concurrent runs
 * apart, and the counter keeps objects within one run apart.
 */
#include "BenchFolder.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace gritwheel::bench {

namespace {
std::filesystem::path BaseFolder() {
    if (const char* chosen = std::getenv("GRITWHEEL_BENCH_DIR"); chosen && *chosen) {
        return chosen;
    }
    return std::filesystem::temp_directory_path();
}
} // namespace

BenchFolder::BenchFolder() {
    static std::atomic<unsigned> counter{0};
    path_ = BaseFolder() /
            ("gritwheel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

BenchFolder::~BenchFolder() {
    std::error_code ignored; // a folder left behind in the temporary area is harmless
    // The overload with an error code reports failure without throwing, as a destructor must.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace gritwheel::bench
