#pragma once

#include "SelectionOptions.h"
#include "UsageError.h"
#include "diff/ListFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gritwheel::cli {

struct CommandLine {
    std::string Command; // unpack, list, diff, hash, names, unknown, discover, pack, info, help,
                         // version
    std::vector<std::string> Operands;
    std::string HelpSubject; // help: the command it tells alone; empty: every command
    std::string NamesPath;   // empty: the list beside the program
    std::vector<std::string> MoreNamesPaths; // --names given again: read after the first
    std::optional<std::string> OutputFolder; // none: beside each archive
    bool Quiet = false;
    unsigned Jobs = 0; // unpack's writers; 0: the default
    bool Collisions = false;
    ListFormat Format = ListFormat::Table;
    // unpack --typed-unknowns; discover's --from, --append, --accept made and --threads
    bool TypedUnknowns = false;
    std::vector<std::string> FromPaths;
    bool Append = false;
    std::string AppendTo; // discover --append-to: the list for what --append leaves out
    bool AcceptMade = false;
    unsigned Threads = 0; // 0: one per core
    unsigned Rounds = 1;
    std::uint64_t MaxCandidates = 0;     // 0: the default
    std::vector<std::string> MergePaths; // names --merge
    // pack --like, --add, --compact
    std::string LikePath;
    bool Add = false;
    bool Compact = false;
    bool All = false;           // diff --all: the same entries too
    bool Digest = false;        // list --digest
    SelectionOptions Selection; // unpack's and list's

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

} // namespace gritwheel::cli
