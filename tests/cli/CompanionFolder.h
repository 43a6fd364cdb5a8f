#pragma once

// A test that runs the companion as a real process in a temporary folder of its own.
#include "support/ProcessRun.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gritwheel::testing {

// What the companion prints is checked against these, written out independently of the library.
namespace standin {
// The stand-in routine's hash of an archive path.
inline std::uint32_t PathHashOf(const std::string& path) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : ".\\" + path) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return hash;
}

inline std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}
} // namespace standin

// Standard error's lines as the companion ends them: with CR LF on Windows, where standard error
// is in text mode as a console expects.
inline std::string ErrorLines(std::string text) {
#ifdef _WIN32
    std::string ended;
    for (const char c : text) {
        ended += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return ended;
#else
    return text;
#endif
}

class CompanionFolder : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& args,
                      const std::string& program = XPAC_PROGRAM) {
        return RunProcess(program, args, folder_.string());
    }

    ProcessResult RunSetUp(const std::vector<std::string>& args, const ChildSetup& setup) {
        return RunProcess(XPAC_PROGRAM, args, folder_.string(), setup);
    }

    const TempFolder temp_;
    const std::filesystem::path folder_ = temp_.Path();
};

} // namespace gritwheel::testing
