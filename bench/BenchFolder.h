#pragma once

#include <filesystem>

namespace gritwheel::bench {

// A fresh folder for a benchmark's files, removed with everything in it. It lies below
// $GRITWHEEL_BENCH_DIR when that is set, so that files go to the file system being measured.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace gritwheel::bench
