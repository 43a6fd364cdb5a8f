/*
 * Reads the options of the name-recovery commands in two steps. The first runs per argument: it
 * stores an option that belongs to the current command and answers false for the rest, leaving
 * those to the caller. The second looks at the finished line for combinations that do not go
 * together, which no single argument can show because options come in any order. Bad input in
 * either step raises UsageError.
 */
#include "RecoveryOptions.h"

#include <charconv>
#include <cstdint>

namespace gritwheel::cli {

namespace {
// One thread per core of the largest machines there are, and no more.
constexpr unsigned kMostThreads = 1024;

// Beyond this no run ends within a lifetime.
constexpr std::uint64_t kMostCandidates = std::uint64_t{1} << 48;

// More rounds than this find nothing that fewer would not: each one needs new names.
constexpr unsigned kMostRounds = 100;

// The limit is part of the message as well as of the check, so each option states its own range.
template <typename Count>
Count ParseCount(const std::string& option, const std::string& text, Count most) {
    Count count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // "8" passes. "8x" stops short of the end, "-1" and an empty text fail because from_chars
    // reads no minus sign into an unsigned type, and a number too large for Count fails as out of
    // range.
    if (error != std::errc() || end != text.data() + text.size() || count == 0 || count > most) {
        throw UsageError(option + " takes a number from 1 to " + std::to_string(most) + ", not \"" +
                         text + "\"");
    }
    return count;
}
} // namespace

bool TakeRecoveryOption(CommandLine& line, const std::string& arg,
                        const std::function<const std::string&()>& value) {
    if (line.Command == "unpack" && arg == "--typed-unknowns") {
        line.TypedUnknowns = true;
        return true;
    }
    if (line.Command == "names" && arg == "--merge") {
        line.MergePaths.push_back(value());
        return true;
    }
    // The options of the other commands are settled above, so everything below belongs to discover
    // alone.
    if (line.Command != "discover") {
        return false;
    }
    if (arg == "--from") {
        line.FromPaths.push_back(value());
    } else if (arg == "--append") {
        line.Append = true;
    } else if (arg == "--append-to") {
        line.AppendTo = value();
        if (line.AppendTo.empty()) {
            throw UsageError("--append-to needs a file");
        }
    } else if (arg == "--accept") {
        const std::string& accepted = value();
        if (accepted != "made") {
            throw UsageError("--accept takes \"made\", not \"" + accepted + "\"");
        }
        line.AcceptMade = true;
    } else if (arg == "--threads") {
        line.Threads = ParseCount(arg, value(), kMostThreads);
    } else if (arg == "--max-candidates") {
        line.MaxCandidates = ParseCount<std::uint64_t>(arg, value(), kMostCandidates);
    } else if (arg == "--rounds") {
        line.Rounds = ParseCount(arg, value(), kMostRounds);
    } else {
        return false;
    }
    return true;
}

void CheckRecoveryOptions(const CommandLine& line) {
    if (line.Command == "discover" && line.Format == ListFormat::Json) {
        throw UsageError("\"discover\" lists as table or tsv");
    }
    if (!line.MergePaths.empty() && line.Collisions) {
        throw UsageError("--merge and --collisions are two commands");
    }
    // Tested on the finished line because --append may follow --accept. Giving --append-to does
    // not set Append here.
    if (line.AcceptMade && !line.Append) {
        throw UsageError("--accept made goes with --append");
    }
}

} // namespace gritwheel::cli
