#include "RecoveryCommands.h"

#include "ErrorReport.h"
#include "JsonText.h"
#include "NameBaseLoad.h"
#include "NameText.h"
#include "StandardOutput.h"
#include "namebase/HexText.h"
#include "platform/FileErrors.h"
#include "recovery/Discovery.h"
#include "recovery/ListAppend.h"
#include "recovery/UnknownSurvey.h"
#include "xpac/RunTexts.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace gritwheel::cli {

namespace {
std::string CoverageText(const std::string& archive, const ArchiveCoverage& coverage) {
    const std::uint64_t bytes = coverage.NamedBytes + coverage.UnknownBytes;
    const std::uint32_t unknown = coverage.Entries - coverage.Named;
    return EscapedName(archive) + ": " + std::to_string(coverage.Entries) + " entries, " +
           std::to_string(coverage.Named) + " named (" +
           PercentText(coverage.Named, coverage.Entries) + " %, " +
           std::to_string(coverage.NamedBytes) + " bytes, " +
           PercentText(coverage.NamedBytes, bytes) + " %), " + std::to_string(unknown) +
           " unknown (" + PercentText(unknown, coverage.Entries) + " %, " +
           std::to_string(coverage.UnknownBytes) + " bytes, " +
           PercentText(coverage.UnknownBytes, bytes) + " %)";
}

void PrintCoverage(StandardOutput& out, ListFormat format, const std::string& archive,
                   const ArchiveCoverage& coverage, bool first) {
    switch (format) {
    case ListFormat::Table: {
        out << CoverageText(archive, coverage) + "\nHash      Offset    Size       Type\n";
        for (const UnknownEntry& unknown : coverage.Unknown) {
            char row[64];
            std::snprintf(row, sizeof row, "%s  %s  %-10u %s\n",
                          HexText8(unknown.Entry.NameHash).c_str(),
                          HexText8(unknown.Entry.DataOffset).c_str(), unknown.Entry.DataSize,
                          std::string(TypeName(unknown.Type)).c_str());
            out << row;
        }
        break;
    }
    case ListFormat::Tsv:
        if (first) {
            out << "archive\thash\toffset\tsize\ttype\n";
        }
        out << "# " + CoverageText(archive, coverage) + "\n";
        for (const UnknownEntry& unknown : coverage.Unknown) {
            out << EscapedName(archive) + "\t" + HexText8(unknown.Entry.NameHash) + "\t" +
                       HexText8(unknown.Entry.DataOffset) + "\t" +
                       std::to_string(unknown.Entry.DataSize) + "\t" +
                       std::string(TypeName(unknown.Type)) + "\n";
        }
        break;
    case ListFormat::Json: {
        out << std::string(first ? "\n" : ",\n") + "  {\"archive\": " + JsonString(archive) +
                   ", \"entries\": " + std::to_string(coverage.Entries) +
                   ", \"named\": " + std::to_string(coverage.Named) +
                   ", \"named_bytes\": " + std::to_string(coverage.NamedBytes) +
                   ", \"unknown\": " + std::to_string(coverage.Entries - coverage.Named) +
                   ", \"unknown_bytes\": " + std::to_string(coverage.UnknownBytes) +
                   ", \"unknown_entries\": [";
        bool any = false;
        for (const UnknownEntry& unknown : coverage.Unknown) {
            out << std::string(any ? ",\n" : "\n") + "    {\"hash\": \"" +
                       HexText8(unknown.Entry.NameHash) + "\", \"offset\": \"" +
                       HexText8(unknown.Entry.DataOffset) +
                       "\", \"size\": " + std::to_string(unknown.Entry.DataSize) +
                       ", \"type\": \"" + std::string(TypeName(unknown.Type)) + "\"}";
            any = true;
        }
        out << (any ? "\n  ]}" : "]}");
        break;
    }
    }
}

// The search's progress on a terminal, one line redrawn in place.
class SearchProgressLine {
public:
    explicit SearchProgressLine(bool shown) : shown_(shown) {}
    ~SearchProgressLine() { Clear(); }
    SearchProgressLine(const SearchProgressLine&) = delete;
    SearchProgressLine& operator=(const SearchProgressLine&) = delete;

    CandidateSearch::ProgressShown Callback() {
        if (!shown_) {
            return {};
        }
        return [this](const SearchProgress& progress) {
            std::fprintf(stderr, "\r%.1f MiB read, %llu candidates tried, %llu matches\033[K",
                         static_cast<double>(progress.BytesHarvested) / (1024.0 * 1024.0),
                         static_cast<unsigned long long>(progress.Tried),
                         static_cast<unsigned long long>(progress.Matches));
            std::fflush(stderr);
            drawn_ = true;
        };
    }
    void Clear() {
        if (drawn_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }

private:
    bool shown_;
    bool drawn_ = false;
};

void PrintFound(StandardOutput& out, ListFormat format, const std::vector<FoundName>& found) {
    if (format == ListFormat::Tsv) {
        out << "hash\tname\thow\tsource\n";
        for (const FoundName& name : found) {
            out << HexText8(name.Hash) + "\t" + EscapedName(name.Name) + "\t" +
                       std::string(HowText(name.How)) + "\t" + EscapedName(name.Source) + "\n";
        }
        return;
    }
    if (found.empty()) {
        return;
    }
    out << "Hash      How                  Name  (source)\n";
    for (const FoundName& name : found) {
        char cells[48];
        std::snprintf(cells, sizeof cells, "%s  %-19s  ", HexText8(name.Hash).c_str(),
                      std::string(HowText(name.How)).c_str());
        out << cells + EscapedName(name.Name) + "  (" + EscapedName(name.Source) + ")\n";
    }
}

std::string SummaryText(const DiscoveryResult& result) {
    if (result.UnknownHashes == 0) {
        return "No unknown hashes in the archives: nothing to find.\n";
    }
    std::string text = "Tried " + std::to_string(result.Tried) + " candidates (";
    for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
        text += std::string(rule == 0 ? "" : ", ") + std::string(HowText(static_cast<Rule>(rule))) +
                " " + std::to_string(result.TriedByRule[rule]);
    }
    char chance[96];
    std::snprintf(chance, sizeof chance, "%.3g", ChanceMatches(result.Tried, result.UnknownHashes));
    text += ") against " + std::to_string(result.UnknownHashes) +
            " unknown hashes; chance alone would give " + chance + " false matches.\n";
    std::size_t seen = 0;
    std::size_t hashes = 0;
    for (std::size_t i = 0; i < result.Found.size(); ++i) {
        seen += IsSeen(result.Found[i].How) ? 1U : 0U;
        hashes += i == 0 || result.Found[i - 1].Hash != result.Found[i].Hash ? 1U : 0U;
    }
    text += "Found " + std::to_string(result.Found.size()) + " names (" + std::to_string(seen) +
            " seen, " + std::to_string(result.Found.size() - seen) + " made) for " +
            std::to_string(hashes) + " of " + std::to_string(result.UnknownHashes) +
            " unknown hashes.\n";
    if (result.Undecided > 0) {
        text += "Not decided, more than one name:";
        for (std::size_t i = 1; i < result.Found.size(); ++i) {
            if (result.Found[i].Hash == result.Found[i - 1].Hash &&
                (i < 2 || result.Found[i - 2].Hash != result.Found[i].Hash)) {
                text += ' ';
                text += HexText8(result.Found[i].Hash);
            }
        }
        text += "\n";
    }
    return text;
}

std::string AppendText(const std::string& listPath, const AppendChoice& choice) {
    std::string text = "Name list \"" + EscapedName(listPath) +
                       "\": " + std::to_string(choice.Names.size()) + " added, " +
                       std::to_string(choice.AlreadyThere) + " already there, " +
                       std::to_string(choice.Conflicts) + " conflicts";
    if (choice.MadeLeftOut > 0) {
        text += ", " + std::to_string(choice.MadeLeftOut) +
                " made names left out (--accept made adds them)";
    }
    return text + ".\n";
}
} // namespace

ExitStatus RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const std::optional<NameBase> base = LoadBaseForArchives(line, library);
    if (!base) {
        return ExitStatus::Failed;
    }
    ExitStatus status = ExitStatus::Completed;
    bool first = true;
    if (line.Format == ListFormat::Json) {
        out << "[";
    }
    for (const std::string& archive : line.Operands) {
        try {
            const ArchiveCoverage coverage = SurveyArchive(archive, *base);
            if (!coverage.Accepted) {
                PrintErrorAfterOutput(out, archive + ": " + kInvalidArchiveText);
                status = std::max(status, ExitStatusFor(RunOutcome::Rejected));
                continue;
            }
            PrintCoverage(out, line.Format, archive, coverage, first);
            first = false;
        } catch (const FileError& error) {
            PrintErrorAfterOutput(out, error.what());
            status = std::max(status, ExitStatusFor(error));
        }
    }
    if (line.Format == ListFormat::Json) {
        out << (first ? "]\n" : "\n]\n");
    }
    return status;
}

ExitStatus RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const std::optional<NameBase> base = LoadBaseForArchives(line, library);
    if (!base) {
        return ExitStatus::Failed;
    }
    SearchProgressLine progress(!line.Quiet && StandardErrorIsTerminal());
    DiscoveryRequest request;
    request.Archives = line.Operands;
    request.FromPaths = line.FromPaths;
    request.Threads =
        line.Threads != 0 ? line.Threads : std::max(1u, std::thread::hardware_concurrency());
    request.Progress = progress.Callback();
    DiscoveryResult result;
    try {
        // The library's routine depends on the text alone and keeps no state between calls:
        // the stand-in does not, and --threads 1 serves a library that might.
        result = Discover(*base, RoutineOf(library), request);
    } catch (const Error& error) {
        progress.Clear();
        PrintError(error.what());
        return ExitStatusFor(error);
    }
    progress.Clear();
    PrintFound(out, line.Format, result.Found);
    // tsv keeps standard output to its rows, for scripts.
    const std::string summary = SummaryText(result);
    if (line.Format == ListFormat::Tsv) {
        out.Flush();
        std::fputs(summary.c_str(), stderr);
    } else {
        out << summary;
    }
    if (!line.Append) {
        return ExitStatus::Completed;
    }
    const std::string listPath = ListPath(line);
    const AppendChoice choice = ChooseNamesToAppend(result.Found, base->Lines, line.AcceptMade);
    try {
        AppendLinesToList(listPath, choice.Names);
    } catch (const Error& error) {
        PrintErrorAfterOutput(out, error.what());
        return ExitStatusFor(error);
    }
    if (line.Format == ListFormat::Tsv) {
        std::fputs(AppendText(listPath, choice).c_str(), stderr);
    } else {
        out << AppendText(listPath, choice);
    }
    return ExitStatus::Completed;
}

} // namespace gritwheel::cli
