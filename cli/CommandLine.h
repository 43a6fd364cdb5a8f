#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gritwheel::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ListFormat { Table, Tsv, Json };

struct CommandLine {
    std::string Command; // unpack, list, hash, names, help, version
    std::vector<std::string> Operands;
    std::string NamesPath;                   // empty: the list beside the program
    std::optional<std::string> OutputFolder; // none: beside each archive
    bool Quiet = false;
    bool Collisions = false;
    ListFormat Format = ListFormat::Table;
};

// Raises UsageError for anything the commands do not take.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kHelpText;

} // namespace gritwheel::cli
