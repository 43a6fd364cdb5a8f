#include "Commands.h"

#include "ErrorReport.h"
#include "ListPrinter.h"
#include "NameBaseLoad.h"
#include "ProgressBar.h"
#include "RecoveryCommands.h"
#include "SelectionOptions.h"
#include "diff/ArchivePairDiff.h"
#include "namebase/Collisions.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"
#include "platform/CountWithNoun.h"
#include "platform/FileErrors.h"
#include "platform/FileSize.h"
#include "platform/Folders.h"
#include "platform/PathParts.h"
#include "xpac/ArchiveRejected.h"
#include "xpac/RunTexts.h"
#include "xpac/UnpackRun.h"

#include <algorithm>
#include <optional>

namespace gritwheel::cli {

namespace {
class UnpackReport : public UnpackSink {
public:
    UnpackReport(bool showProgress, std::uint64_t archiveSize) : archiveSize_(archiveSize) {
        if (showProgress) {
            progress_.emplace(stderr);
        }
    }

    void EntryStarting(const EntryReport& report) override {
        count_ = report.Count;
        // Counted at the start, so an entry that fails halfway is in entries_ while its bytes are
        // not in bytes_.
        ++entries_;
        (report.Known ? named_ : unknown_) += 1;
        current_.Index = report.Index;
        current_.Count = report.Count;
        current_.Name = report.Name;
        inEntry_ = true;
    }

    // A long entry moves the bar by its bytes.
    void BytesDone(std::uint64_t done, std::uint64_t) override {
        // entries_ already includes the entry being written, so the bar gets one less: in the
        // third of 7 it shows 2 done. The bytes are those of the finished entries plus this one's
        // so far.
        if (progress_) {
            progress_->Show(entries_ - 1, count_, bytes_ + done, archiveSize_);
        }
    }

    void EntryDone(const EntryReport& report) override {
        // From here until the next EntryStarting, Current() gives null, and a stream error names
        // the archive alone.
        inEntry_ = false;
        bytes_ += report.Entry.DataSize;
        if (progress_) {
            progress_->Show(entries_, count_, bytes_, archiveSize_);
        }
    }

    void RunEnded(RunOutcome) override {
        if (progress_) {
            progress_->Clear();
        }
    }

    void EntrySkipped(const EntryReport&) override { ++skipped_; }

    // The entry being written, or none between entries.
    const EntryInProgress* Current() const { return inEntry_ ? &current_ : nullptr; }

    // A selected run also tells how many entries it left out.
    std::string Summary(bool selected) const {
        return CountWithNoun(entries_, "entry", "entries") + ", " + std::to_string(named_) +
               " named, " + std::to_string(unknown_) + " unknown, " +
               CountWithNoun(bytes_, "byte", "bytes") + " written" +
               (selected ? ", " + std::to_string(skipped_) + " not selected" : "");
    }

private:
    std::optional<ProgressBar> progress_;
    std::uint64_t archiveSize_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t entries_ = 0;
    std::uint32_t named_ = 0;
    std::uint32_t unknown_ = 0;
    std::uint32_t skipped_ = 0;
    std::uint64_t bytes_ = 0;
    EntryInProgress current_;
    bool inEntry_ = false;
};

// unpack's command line, settled.
struct UnpackRequest {
    std::vector<std::string> Archives;
    std::optional<std::string> OutputFolder; // none: beside each archive
    NameLists Names;
    bool ShowProgress = false;
    // The selection without the --changed-since set, which each archive has its own of.
    UnpackOptions Options;
    std::optional<std::string> ChangedSince;
};

UnpackRequest UnpackRequestOf(const CommandLine& line) {
    UnpackRequest request;
    request.Archives = line.Operands;
    request.OutputFolder = line.OutputFolder;
    request.Names = NameListsOf(line.NamesPath, line.MoreNamesPaths);
    request.ShowProgress = !line.Quiet && StandardErrorIsTerminal();
    request.Options.Jobs = line.Jobs != 0 ? line.Jobs : DefaultJobCount();
    request.Options.Selection = SettledSelection(line.Selection);
    request.Options.TypedUnknowns = line.TypedUnknowns;
    request.ChangedSince = line.Selection.ChangedSince;
    return request;
}

// The options for one archive: with --changed-since, the entries it added or changed.
UnpackOptions OptionsFor(const UnpackOptions& options,
                         const std::optional<std::string>& changedSince, const std::string& archive,
                         const NameBase& base) {
    UnpackOptions forArchive = options;
    if (changedSince) {
        forArchive.Selection.Changed = ChangedEntries(*changedSince, archive, base);
    }
    return forArchive;
}

// One archive of an unpack: its summary and success line, or its error.
ExitStatus UnpackOne(const std::string& archive, const UnpackRequest& request, const NameBase& base,
                     StandardOutput& out) {
    UnpackReport report(request.ShowProgress, ReportedFileSize(archive));
    try {
        const UnpackOptions options =
            OptionsFor(request.Options, request.ChangedSince, archive, base);
        const RunOutcome outcome =
            request.OutputFolder
                ? UnpackArchiveInto(archive, *request.OutputFolder, base, report, options)
                : UnpackArchive(archive, base, report, options);
        if (outcome == RunOutcome::Rejected) {
            PrintError(archive + ": " + kInvalidArchiveText);
            return ExitStatusFor(outcome);
        }
        out << archive + ": " + report.Summary(options.Selection.LeavesOut()) + "\n" +
                   kUnpackedText + "\n";
        // Each archive's lines go out as it completes, for scripts that watch the progress.
        out.Flush();
        return ExitStatus::Completed;
    } catch (const EntryReadError& error) {
        // The --changed-since archives, compared before any entry.
        PrintError(EntryReadErrorText(error));
        return ExitStatusFor(error);
    } catch (const StreamError& error) {
        PrintError(StreamErrorText(archive, report.Current(), error));
        return ExitStatusFor(error);
    } catch (const FileError& error) {
        PrintError(error.what());
        return ExitStatusFor(error);
    } catch (const ArchiveRejected& error) {
        // The --changed-since archive.
        PrintError(error.what());
        return ExitStatusFor(error);
    }
}

ExitStatus Unpack(const UnpackRequest& request, const HashLibrary& library, StandardOutput& out) {
    // One error before any work, rather than the same one for every archive.
    if (request.OutputFolder) {
        RequireFolder(AbsolutePath(*request.OutputFolder));
    }
    const NameBase base = LoadBaseForArchives(request.Names, library);
    ExitStatus status = ExitStatus::Completed;
    std::size_t failed = 0;
    for (const std::string& archive : request.Archives) {
        const ExitStatus archiveStatus = UnpackOne(archive, request, base, out);
        failed += archiveStatus != ExitStatus::Completed ? 1 : 0;
        status = std::max(status, archiveStatus);
    }
    // Of several archives, the last line says how many failed, so that one is not missed
    // among the others' lines.
    if (failed != 0 && request.Archives.size() > 1) {
        PrintLines(std::to_string(failed) + " of " +
                   CountWithNoun(request.Archives.size(), "archive", "archives") + " failed");
    }
    return status;
}

// list's command line, settled.
struct ListRequest {
    std::string Archive;
    NameLists Names;
    ListFormat Format = ListFormat::Table;
    bool Digest = false;
    // Without the --changed-since set.
    EntrySelection Selection;
    std::optional<std::string> ChangedSince;
};

ListRequest ListRequestOf(const CommandLine& line) {
    return {line.Operands[0],
            NameListsOf(line.NamesPath, line.MoreNamesPaths),
            line.Format,
            line.Digest,
            SettledSelection(line.Selection),
            line.Selection.ChangedSince};
}

ExitStatus List(const ListRequest& request, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(request.Names, library);
    const std::string& archive = request.Archive;
    ListPrinter printer(out, request.Format, request.Digest);
    EntrySelection selected = request.Selection;
    try {
        if (request.ChangedSince) {
            selected.Changed = ChangedEntries(*request.ChangedSince, archive, base);
        }
        const RunOutcome outcome = ListArchive(archive, base, printer, selected);
        if (outcome == RunOutcome::Rejected) {
            PrintError(archive + ": " + kInvalidArchiveText);
            return ExitStatusFor(outcome);
        }
    } catch (const EntryReadError& error) {
        // The --changed-since archives, compared before any row.
        printer.Finish();
        PrintErrorAfterOutput(out, EntryReadErrorText(error));
        return ExitStatusFor(error);
    } catch (const StreamError& error) {
        printer.Finish();
        PrintErrorAfterOutput(out, StreamErrorText(archive, printer.Current(), error));
        return ExitStatusFor(error);
    } catch (const FileError& error) {
        printer.Finish();
        PrintErrorAfterOutput(out, error.what());
        return ExitStatusFor(error);
    }
    printer.Finish();
    if (selected.LeavesOut()) {
        // Beside the rows, which stay rows alone.
        out.Flush();
        PrintLines(CountWithNoun(printer.Skipped(), "entry", "entries") + " not selected");
    }
    return ExitStatus::Completed;
}

// names' command line, settled.
struct NamesRequest {
    NameLists Names;
    std::vector<std::string> MergePaths; // names --merge
    bool Collisions = false;
};

NamesRequest NamesRequestOf(const CommandLine& line) {
    std::vector<std::string> merged;
    for (const std::string& path : line.MergePaths) {
        // Named as given in the report; only standard input needs a path of its own.
        merged.push_back(path == "-" ? ListPathOf(path) : path);
    }
    return {NameListsOf(line.NamesPath, line.MoreNamesPaths), merged, line.Collisions};
}

ExitStatus Names(const NamesRequest& request, const HashLibrary& library, StandardOutput& out) {
    if (!request.MergePaths.empty()) {
        return Merge(request.MergePaths, request.Names, library, out);
    }
    const NameBase base = LoadBase(request.Names, library);
    out << "Base Records: " + std::to_string(base.Keys.RecordCount()) + "\n";
    if (!request.Collisions) {
        return ExitStatus::Completed;
    }
    for (const HashCollision& collision : FindCollisions(base.Lines, RoutineOf(library))) {
        out << HexText8(collision.Hash);
        for (const std::string_view text : collision.Lines) {
            out << "\t" << text;
        }
        out << "\n";
    }
    return ExitStatus::Completed;
}
} // namespace

ExitStatus RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return Unpack(UnpackRequestOf(line), library, out);
}

ExitStatus RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return List(ListRequestOf(line), library, out);
}

ExitStatus RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    for (const std::string& text : line.Operands) {
        // The parser has already taken a leading "--" away, so each operand is hashed as it
        // stands, one line for each in the order given.
        out << HashCalculatorText(RoutineOf(library), text) + "\n";
    }
    return ExitStatus::Completed;
}

ExitStatus RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return Names(NamesRequestOf(line), library, out);
}

} // namespace gritwheel::cli
