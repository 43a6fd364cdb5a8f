#pragma once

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
    // The entry has been read and resolved and is about to be written.
    virtual void EntryStarting(const EntryReport& report) = 0;
    // During a long copy of one entry, every kBytesDoneStep bytes or so, and with several writers
    // also every 50 ms or so while the run waits for it: `done` of its `total`.
    virtual void BytesDone(std::uint64_t done, std::uint64_t total) = 0;
    // The entry is written (or, when listing, read and resolved).
    virtual void EntryDone(const EntryReport& report) = 0;
    // The archive is closed; the run completed, its header was rejected, or it failed. A failed
    // run's error goes on to the caller after this.
    virtual void RunEnded(RunOutcome outcome) = 0;
};

// The writers a run uses unless told otherwise: one per core, at most eight.
unsigned DefaultJobCount();

// Unpacks the archive into its output root, making files on `jobs` writers: one is the plain
// run in entry order; more give the same files, rows and failures, faster where the file
// system lets several threads create files at once. File and stream failures, and an archive that
// ends inside its header or table, go on to the caller as FileError once the sink has heard
// RunEnded(Failed); the archive is closed on every way out.
RunOutcome UnpackArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink,
                         unsigned jobs = 1);

// Reads and resolves every entry as UnpackArchive would, writing nothing.
RunOutcome ListArchive(const std::string& archivePath, const NameBase& base, UnpackSink& sink);

} // namespace gritwheel
