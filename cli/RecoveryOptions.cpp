#include "RecoveryOptions.h"

#include <charconv>

namespace gritwheel::cli {

namespace {
// One thread per core of the largest machines there are, and no more.
constexpr unsigned kMostThreads = 1024;

unsigned ParseThreads(const std::string& text) {
    unsigned threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc() || end != text.data() + text.size() || threads == 0 ||
        threads > kMostThreads) {
        throw UsageError("--threads takes a number from 1 to " + std::to_string(kMostThreads) +
                         ", not \"" + text + "\"");
    }
    return threads;
}
} // namespace

bool TakeRecoveryOption(CommandLine& line, const std::string& arg,
                        const std::function<const std::string&()>& value) {
    if (line.Command == "unpack" && arg == "--typed-unknowns") {
        line.TypedUnknowns = true;
        return true;
    }
    if (line.Command != "discover") {
        return false;
    }
    if (arg == "--from") {
        line.FromPaths.push_back(value());
    } else if (arg == "--append") {
        line.Append = true;
    } else if (arg == "--accept") {
        const std::string& accepted = value();
        if (accepted != "made") {
            throw UsageError("--accept takes \"made\", not \"" + accepted + "\"");
        }
        line.AcceptMade = true;
    } else if (arg == "--threads") {
        line.Threads = ParseThreads(value());
    } else {
        return false;
    }
    return true;
}

void CheckRecoveryOptions(const CommandLine& line) {
    if (line.Command == "discover" && line.Format == ListFormat::Json) {
        throw UsageError("\"discover\" lists as table or tsv");
    }
    if (line.AcceptMade && !line.Append) {
        throw UsageError("--accept made goes with --append");
    }
}

} // namespace gritwheel::cli
