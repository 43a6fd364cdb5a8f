#include "Commands.h"

#include "ErrorReport.h"
#include "ListPrinter.h"
#include "ProgressBar.h"
#include "RecoveryCommands.h"
#include "namebase/Collisions.h"
#include "namebase/HexText.h"
#include "namebase/ListFile.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/PathParts.h"
#include "platform/ProgramFolder.h"
#include "xpac/RunTexts.h"
#include "xpac/UnpackRun.h"

#include <filesystem>
#include <optional>

namespace gritwheel::cli {

std::string ListPath(const CommandLine& line) {
    return line.NamesPath.empty() ? ListFilePathIn(ProgramFolder()) : AbsolutePath(line.NamesPath);
}

HashRoutine RoutineOf(const HashLibrary& library) {
    return [&library](const std::string& text) { return library.Hash(text); };
}

namespace {

// Reports a list that cannot be read and gives nothing then.
std::optional<NameBase> LoadBase(const CommandLine& line, const HashLibrary& library) {
    NameBase base;
    try {
        LoadNameBase(base, ListPath(line), RoutineOf(library), [] {});
        if (!line.MoreNamesPaths.empty()) {
            // One list after the other: a hash's first line, and so the earlier list, wins.
            std::vector<std::string> lines;
            for (const std::string_view listed : base.Lines) {
                lines.emplace_back(listed);
            }
            for (const std::string& more : line.MoreNamesPaths) {
                for (const std::string_view listed : ReadListFile(AbsolutePath(more))) {
                    lines.emplace_back(listed);
                }
            }
            base.Lines = NameList(lines);
            base.Keys = BuildHashKeys(base.Lines, RoutineOf(library), [] {});
        }
    } catch (const FileError& error) {
        PrintError(error.what());
        return std::nullopt;
    }
    return base;
}
} // namespace

// A list given with --names must be read; the one beside the program may be missing, as in the
// desktop program: reported, and the base stays empty. Nothing when the command must end.
std::optional<NameBase> LoadBaseForArchives(const CommandLine& line, const HashLibrary& library) {
    std::optional<NameBase> base = LoadBase(line, library);
    if (!base && line.NamesPath.empty()) {
        base.emplace();
    }
    return base;
}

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

    // The entry being written, or none between entries.
    const EntryInProgress* Current() const { return inEntry_ ? &current_ : nullptr; }

    std::string Summary() const {
        return std::to_string(entries_) + " entries, " + std::to_string(named_) + " named, " +
               std::to_string(unknown_) + " unknown, " + std::to_string(bytes_) + " bytes written";
    }

private:
    std::optional<ProgressBar> progress_;
    std::uint64_t archiveSize_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t entries_ = 0;
    std::uint32_t named_ = 0;
    std::uint32_t unknown_ = 0;
    std::uint64_t bytes_ = 0;
    EntryInProgress current_;
    bool inEntry_ = false;
};

} // namespace

int RunUnpack(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    // One error before any work, rather than the same one for every archive.
    if (line.OutputFolder) {
        try {
            RequireFolder(AbsolutePath(*line.OutputFolder));
        } catch (const FileError& error) {
            PrintError(error.what());
            return 1;
        }
    }
    const std::optional<NameBase> base = LoadBaseForArchives(line, library);
    if (!base) {
        return 1;
    }
    const bool showProgress = !line.Quiet && StandardErrorIsTerminal();
    int status = 0;
    const unsigned jobs = line.Jobs != 0 ? line.Jobs : DefaultJobCount();
    for (const std::string& archive : line.Operands) {
        std::error_code unknownSize;
        const std::uintmax_t archiveSize = std::filesystem::file_size(archive, unknownSize);
        UnpackReport report(showProgress, unknownSize ? 0 : archiveSize);
        try {
            const UnpackOptions options{UnknownExtensionFor(line), jobs};
            const RunOutcome outcome =
                line.OutputFolder
                    ? UnpackArchiveInto(archive, *line.OutputFolder, *base, report, options)
                    : UnpackArchive(archive, *base, report, options);
            if (outcome == RunOutcome::Rejected) {
                PrintError(archive + ": " + kInvalidArchiveText);
                status = 1;
                continue;
            }
            out << archive + ": " + report.Summary() + "\n" + kUnpackedText + "\n";
            // Each archive's lines go out as it completes, for scripts that watch the progress.
            out.Flush();
        } catch (const StreamError& error) {
            PrintError(StreamErrorText(archive, report.Current(), error));
            status = 1;
        } catch (const FileError& error) {
            PrintError(error.what());
            status = 1;
        }
    }
    return status;
}

int RunList(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const std::optional<NameBase> base = LoadBaseForArchives(line, library);
    if (!base) {
        return 1;
    }
    const std::string& archive = line.Operands[0];
    ListPrinter printer(out, line.Format);
    try {
        if (ListArchive(archive, *base, printer) == RunOutcome::Rejected) {
            PrintError(archive + ": " + kInvalidArchiveText);
            return 1;
        }
    } catch (const StreamError& error) {
        printer.Finish();
        PrintErrorAfterOutput(out, StreamErrorText(archive, nullptr, error));
        return 1;
    } catch (const FileError& error) {
        printer.Finish();
        PrintErrorAfterOutput(out, error.what());
        return 1;
    }
    printer.Finish();
    return 0;
}

int RunHash(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    for (const std::string& text : line.Operands) {
        out << HashCalculatorText(RoutineOf(library), text) + "\n";
    }
    return 0;
}

int RunNames(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const std::optional<NameBase> loaded = LoadBase(line, library);
    if (!loaded) {
        return 1;
    }
    const NameBase& base = *loaded;
    if (!line.MergePaths.empty()) {
        return RunMerge(line, library, base, out);
    }
    out << "Base Records: " + std::to_string(base.Keys.RecordCount()) + "\n";
    if (!line.Collisions) {
        return 0;
    }
    for (const HashCollision& collision : FindCollisions(base.Lines, RoutineOf(library))) {
        out << HexText8(collision.Hash);
        for (const std::string_view text : collision.Lines) {
            out << "\t" << text;
        }
        out << "\n";
    }
    return 0;
}

} // namespace gritwheel::cli
