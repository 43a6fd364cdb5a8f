#include "Commands.h"

#include "ErrorReport.h"
#include "ListPrinter.h"
#include "NameBaseLoad.h"
#include "ProgressBar.h"
#include "RecoveryCommands.h"
#include "SelectionOptions.h"
#include "TypedUnknowns.h"
#include "namebase/Collisions.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "platform/FileSize.h"
#include "platform/Folders.h"
#include "platform/PathParts.h"
#include "xpac/ArchiveRejected.h"
#include "xpac/RunTexts.h"
#include "xpac/UnpackRun.h"

#include <algorithm>
#include <iostream>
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
        ++entries_;
        (report.Known ? named_ : unknown_) += 1;
        current_.Index = report.Index;
        current_.Count = report.Count;
        current_.Name = report.Name;
        inEntry_ = true;
    }

    // A long entry moves the bar by its bytes.
    void BytesDone(std::uint64_t done, std::uint64_t) override {
        if (progress_) {
            progress_->Show(entries_ - 1, count_, bytes_ + done, archiveSize_);
        }
    }

    void EntryDone(const EntryReport& report) override {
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
        return std::to_string(entries_) + " entries, " + std::to_string(named_) + " named, " +
               std::to_string(unknown_) + " unknown, " + std::to_string(bytes_) + " bytes written" +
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

} // namespace

ExitStatus RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    // One error before any work, rather than the same one for every archive.
    if (line.OutputFolder) {
        RequireFolder(AbsolutePath(*line.OutputFolder));
    }
    const NameBase base = LoadBaseForArchives(line, library);
    const bool showProgress = !line.Quiet && StandardErrorIsTerminal();
    ExitStatus status = ExitStatus::Completed;
    const unsigned jobs = line.Jobs != 0 ? line.Jobs : DefaultJobCount();
    for (const std::string& archive : line.Operands) {
        UnpackReport report(showProgress, ReportedFileSize(archive));
        try {
            const UnpackOptions options{UnknownExtensionFor(line), jobs,
                                        SelectionFor(line, archive, base)};
            const RunOutcome outcome =
                line.OutputFolder
                    ? UnpackArchiveInto(archive, *line.OutputFolder, base, report, options)
                    : UnpackArchive(archive, base, report, options);
            if (outcome == RunOutcome::Rejected) {
                PrintError(archive + ": " + kInvalidArchiveText);
                status = std::max(status, ExitStatusFor(outcome));
                continue;
            }
            out << archive + ": " + report.Summary(SelectsEntries(line)) + "\n" + kUnpackedText +
                       "\n";
            // Each archive's lines go out as it completes, for scripts that watch the progress.
            out.Flush();
        } catch (const EntryReadError& error) {
            // The --changed-since archives, compared before any entry.
            PrintError(EntryReadErrorText(error));
            status = std::max(status, ExitStatusFor(error));
        } catch (const StreamError& error) {
            PrintError(StreamErrorText(archive, report.Current(), error));
            status = std::max(status, ExitStatusFor(error));
        } catch (const FileError& error) {
            PrintError(error.what());
            status = std::max(status, ExitStatusFor(error));
        } catch (const ArchiveRejected& error) {
            // The --changed-since archive.
            PrintError(error.what());
            status = std::max(status, ExitStatusFor(error));
        }
    }
    return status;
}

ExitStatus RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(line, library);
    const std::string& archive = line.Operands[0];
    ListPrinter printer(out, line.Format, line.Digest);
    try {
        const EntrySelection selected = SelectionFor(line, archive, base);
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
    if (SelectsEntries(line)) {
        // Beside the rows, which stay rows alone.
        out.Flush();
        std::cerr << std::to_string(printer.Skipped()) + " entries not selected\n";
    }
    return ExitStatus::Completed;
}

ExitStatus RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    for (const std::string& text : line.Operands) {
        out << HashCalculatorText(RoutineOf(library), text) + "\n";
    }
    return ExitStatus::Completed;
}

ExitStatus RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBase(line, library);
    if (!line.MergePaths.empty()) {
        return RunMerge(line, library, base, out);
    }
    out << "Base Records: " + std::to_string(base.Keys.RecordCount()) + "\n";
    if (!line.Collisions) {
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

} // namespace gritwheel::cli
