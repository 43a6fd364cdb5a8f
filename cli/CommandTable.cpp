#include "CommandTable.h"

#include "Commands.h"
#include "DiffCommand.h"
#include "PackCommands.h"
#include "RecoveryCommands.h"

#include <algorithm>
#include <vector>

namespace gritwheel::cli {

namespace {

constexpr OperandCount kOneArchive{.Shown = "ARCHIVE", .Min = 1, .Max = 1};
// kAnyCount is the greatest std::size_t, so the parser's test against Max never fails and one
// archive or more pass.
constexpr OperandCount kArchives{.Shown = "ARCHIVE", .Min = 1, .Max = kAnyCount};

// Called once the whole line is read, so the order in which the options were typed does not
// matter. Raising UsageError here stops the line before RunDiscover gets it.
void CheckDiscover(const CommandLine& line) {
    // Format starts as Table, so a line that chooses no format passes.
    if (line.Format == ListFormat::Json) {
        throw UsageError("\"discover\" lists as table or tsv");
    }
    if (line.AcceptMade && !line.Append) {
        throw UsageError("--accept made goes with --append");
    }
}

// RunNames returns after a merge and would drop --collisions without a word, so the two are turned
// down together here.
void CheckNames(const CommandLine& line) {
    if (!line.MergePaths.empty() && line.Collisions) {
        throw UsageError("--merge and --collisions are two commands");
    }
}

const std::vector<CommandDefinition>& Table() {
    static const std::vector<CommandDefinition> table = {
        {
            .Name = "unpack",
            .Operands = kArchives,
            .Help = "write each archive's entries into a folder beside it, named after the "
                    "archive;\n"
                    "with --output, into a folder of that name in DIR",
            .Run = RunUnpack,
        },
        {
            .Name = "list",
            .Operands = kOneArchive,
            .Help = "show the entries (name, offset, zsize, size, hash) without writing anything",
            .Run = RunList,
        },
        {
            .Name = "diff",
            .Operands = {.Shown = "OLD NEW", .Min = 2, .Max = 2},
            .Help = "what changed from OLD to NEW: each entry added, removed or changed (its "
                    "bytes\n"
                    "differ), with --all also the same ones; OLD may be a saved listing (list "
                    "--format\n"
                    "json --digest); status 0 when the same, 1 when different, 2 on trouble",
            .Run = RunDiff,
            .FailureStatus = ExitStatus::Trouble,
        },
        {
            .Name = "hash",
            .Operands = {.Shown = "TEXT", .Min = 1, .Max = kAnyCount},
            .TakesAnyText = true,
            .Help = "print the hash under which an archive lists each path; every text is "
                    "hashed,\n"
                    "also one that starts with \"--\", except a first \"--\", which ends the "
                    "options",
            .Run = RunHash,
        },
        {
            .Name = "names",
            .Help = "load the name list and print its record count; --collisions also prints "
                    "every\n"
                    "hash that different lines share; --merge adds other lists' new lines",
            .Run = RunNames,
            .Check = CheckNames,
        },
        {
            .Name = "unknown",
            .Operands = kArchives,
            .Help = "how much of each archive the list names, and each unknown entry's hash, "
                    "offset,\n"
                    "size and the type its bytes show",
            .Run = RunUnknown,
        },
        {
            .Name = "discover",
            .Operands = kArchives,
            .Help = "find names for the unknown hashes: strings in the entries and the --from "
                    "files\n"
                    "(seen), names made from the list's and the data's (made), and guesses;\n"
                    "--append adds the seen ones (and with --accept made the made ones) to the "
                    "list,\n"
                    "keeping its old lines as they are",
            .Run = RunDiscover,
            .Check = CheckDiscover,
        },
        {
            .Name = "pack",
            .Operands = {.Shown = "FOLDER NEW", .Min = 2, .Max = 2},
            .Help = "put FOLDER, a tree unpack made of ORIGINAL and then changed, back into the "
                    "new\n"
                    "archive NEW: unchanged entries, unknown fields and every byte no changed "
                    "file\n"
                    "covers stay as in ORIGINAL; --add packs files that name no entry as new "
                    "entries,\n"
                    "--compact lays every entry out again in offset order",
            .Run = RunPack,
            .Check = CheckPack,
        },
        {
            .Name = "info",
            .Operands = kOneArchive,
            .Help = "what the archive's layout shows: byte order, table end, data start, "
                    "alignment,\n"
                    "gaps, shared and overlapping ranges, what the fifth words and header words "
                    "hold",
            .Run = RunInfo,
        },
    };
    return table;
}

} // namespace

std::span<const CommandDefinition> Commands() {
    return Table();
}

ExitStatus FailureStatusOf(const CommandDefinition& command, const std::exception& error) {
    const ExitStatus status = ExitStatusFor(error);
    return status == ExitStatus::Failed ? command.FailureStatus : status;
}

// Compares names exactly, case included. "help" is not a row, so it gives null here; the parser
// answers it before it would report a null result as an unknown command.
const CommandDefinition* FindCommand(std::string_view name) {
    const auto found = std::find_if(Table().begin(), Table().end(),
                                    [&](const CommandDefinition& c) { return c.Name == name; });
    return found == Table().end() ? nullptr : &*found;
}

} // namespace gritwheel::cli
