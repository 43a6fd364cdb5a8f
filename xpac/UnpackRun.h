#pragma once

#include "EntrySelection.h"
#include "XpacRecords.h"
#include "namebase/NameBase.h"

#include <cstdint>
#include <string>

namespace gritwheel {

// Failed: a file or stream error (or any other) ended the run; the error goes on to the caller.
enum class RunOutcome { Completed, Rejected, Failed };

struct EntryReport {
    std::uint32_t Index = 0; // 1-based
    std::uint32_t Count = 0;
    const std::string& Name; // as resolved, with its "/" separators
    bool Known = false;
    const XpacEntry& Entry;
};

// What a run shows; the desktop program and the command line each implement it.
class UnpackSink {
public:
    virtual ~UnpackSink() = default;
    // The archive is open and its header accepted, before any entry: for a sink that reads
    // entries' bytes itself (a listing's digests) through the run's own handle, which on
    // Windows is the only one the archive takes while the run holds it.
    virtual void ArchiveOpened(const InputFile&) {}
    // The entry has been read and resolved and is about to be written.
    virtual void EntryStarting(const EntryReport& report) = 0;
    // During a long copy of one entry, every kBytesDoneStep bytes or so, and with several writers
    // also every 50 ms or so while the run waits for it: `done` of its `total`.
    virtual void BytesDone(std::uint64_t done, std::uint64_t total) = 0;
    // The entry is written (or, when listing, read and resolved).
    virtual void EntryDone(const EntryReport& report) = 0;
    // The entry was read and resolved and is not selected: nothing is written or listed for it.
    // Told as it is read, so with several writers before earlier entries are done.
    virtual void EntrySkipped(const EntryReport&) {}
    // The archive is closed; the run completed, its header was rejected, or it failed. A failed
    // run's error goes on to the caller after this.
    virtual void RunEnded(RunOutcome outcome) = 0;
};

// How a run writes its files.
struct UnpackOptions {
    // One is the plain run in entry order; more give the same files, rows and failures, faster
    // where the file system lets several threads create files at once.
    unsigned Jobs = 1;
    // The entries written; the others are told to the sink as skipped.
    EntrySelection Selection = {};
    // Unknown entries are written as "__Unknown/HASH.ext", the extension of the type their
    // bytes show (none when they show none).
    bool TypedUnknowns = false;
};

// The writers a run uses unless told otherwise: one per core, at most sixteen.
unsigned DefaultJobCount();

// Unpacks the archive into its output root. File and stream failures, and an archive that
// ends inside its header or table, go on to the caller as FileError once the sink has heard
// RunEnded(Failed); the archive is closed on every way out.
RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                         const UnpackOptions& options = {});

// The same with the output root made below `outputFolder` instead of beside the archive. The
// folder must exist (links to it are followed); it is never made, so a mistyped name is an
// error (CannotOpenFolder) rather than a new tree somewhere unexpected.
RunOutcome UnpackArchiveInto(const std::string& archivePath, const std::string& outputFolder,
                             const NameBase& base, UnpackSink& sink,
                             const UnpackOptions& options = {});

// Reads and resolves every entry as UnpackArchive would, writing nothing; with `selected`,
// the entries it selects.
RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                       const EntrySelection& selected = {});

} // namespace gritwheel
