#include "RecoveryCommands.h"

#include "ErrorReport.h"
#include "NameBaseLoad.h"
#include "ProgressBar.h"
#include "RowWriter.h"
#include "StandardOutput.h"
#include "namebase/HexText.h"
#include "namebase/ListFile.h"
#include "namebase/NameText.h"
#include "platform/CountWithNoun.h"
#include "platform/FileErrors.h"
#include "recovery/Discovery.h"
#include "recovery/ListAppend.h"
#include "recovery/ListMerge.h"
#include "recovery/UnknownSurvey.h"
#include "xpac/RunTexts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>

namespace gritwheel::cli {

namespace {
std::string CoverageText(const std::string& archive, const ArchiveCoverage& coverage) {
    const std::uint64_t bytes = coverage.NamedBytes + coverage.UnknownBytes;
    const std::uint32_t unknown = coverage.Entries - coverage.Named;
    return EscapedName(archive) + ": " + CountWithNoun(coverage.Entries, "entry", "entries") +
           ", " + std::to_string(coverage.Named) + " named (" +
           PercentText(coverage.Named, coverage.Entries) + " %, " +
           CountWithNoun(coverage.NamedBytes, "byte", "bytes") + ", " +
           PercentText(coverage.NamedBytes, bytes) + " %), " + std::to_string(unknown) +
           " unknown (" + PercentText(unknown, coverage.Entries) + " %, " +
           CountWithNoun(coverage.UnknownBytes, "byte", "bytes") + ", " +
           PercentText(coverage.UnknownBytes, bytes) + " %)";
}

// Each archive's coverage and then its unknown entries, each printed as it comes.
class CoveragePrinter {
public:
    CoveragePrinter(StandardOutput& out, ListFormat format)
        : writer_(out, format, HeadKind(), "unknown_entries", RowsKind()) {}

    void Head(const std::string& archive, const ArchiveCoverage& coverage) {
        const Cell cells[] = {Cell::Of(archive),
                              Cell::Of(coverage.Entries),
                              Cell::Of(coverage.Named),
                              Cell::Of(coverage.NamedBytes),
                              Cell::Of(coverage.Entries - coverage.Named),
                              Cell::Of(coverage.UnknownBytes)};
        writer_.BeginGroup(cells, CoverageText(archive, coverage));
    }

    void Row(const std::string& archive, const UnknownEntry& unknown) {
        const std::string_view type = TypeName(unknown.Type);
        const Cell cells[] = {Cell::Of(archive), Cell::Of(unknown.Entry.NameHash),
                              Cell::Of(unknown.Entry.DataOffset), Cell::Of(unknown.Entry.DataSize),
                              unknown.Type == EntryType::Unknown ? Cell::Absent() : Cell::Of(type)};
        writer_.Row(cells);
    }

    // Ends the archive's part, also one cut short by an error, if it began.
    void End() { writer_.EndGroup(); }
    void Finish() { writer_.Finish(); }

private:
    // An archive's counts: in json its object, in table and tsv its line.
    static RowKind HeadKind() {
        return {{{"archive", "", 0, 0, CellType::Text},
                 {"entries", "", 0, 0, CellType::Count},
                 {"named", "", 0, 0, CellType::Count},
                 {"named_bytes", "", 0, 0, CellType::Count},
                 {"unknown", "", 0, 0, CellType::Count},
                 {"unknown_bytes", "", 0, 0, CellType::Count}},
                {}};
    }
    // An unknown entry: in json a member of its archive's object, which names the archive.
    static RowKind RowsKind() {
        return {{{"archive", "", 0, 0, CellType::Name, {}, {}, {}, false, false},
                 {"hash", "Hash", 10, 2, CellType::Hash},
                 {"offset", "Offset", 10, 2, CellType::Offset},
                 {"size", "Size", 11, 1, CellType::Count},
                 {"type", "Type", 0, 0, CellType::Text, {}, "?", "?"}},
                {}};
    }

    GroupedRowWriter writer_;
};

// The search's progress on a terminal, one line redrawn in place.
class SearchProgressLine {
public:
    explicit SearchProgressLine(bool shown) : shown_(shown) {}
    ~SearchProgressLine() { Clear(); }
    SearchProgressLine(const SearchProgressLine&) = delete;
    SearchProgressLine& operator=(const SearchProgressLine&) = delete;

    // The callback holds a pointer to this object, so the object must live as long as the search
    // may call it. When progress is not shown, an empty ProgressShown is returned.
    CandidateSearch::ProgressShown Callback() {
        if (!shown_) {
            return {};
        }
        return [this](const SearchProgress& progress) {
            const std::string text = SearchProgressText(
                {progress.BytesHarvested, progress.BytesToHarvest, progress.Tried, progress.Queued,
                 progress.AllQueued, progress.Matches, progress.Seconds});
            std::fprintf(stderr, "\r%s\033[K", text.c_str());
            std::fflush(stderr);
            drawn_ = true;
        };
    }
    // Wipes the line only if one is drawn, so it can be called before each output and again by the
    // destructor.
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

enum FoundColumn : std::size_t {
    kFoundHash,
    kFoundName,
    kFoundHow,
    kFoundSource,
    kFoundSupport,
    kFoundShown
};

// A found name. The table shows the name with its source and support in one column.
const RowKind& FoundRowKind() {
    static const RowKind kind{
        {{"hash", "Hash", 10, 2, CellType::Hash},
         {"name", "", 0, 0, CellType::Name, {}, {}, {}, true, false},
         {"how", "How", 21, 2, CellType::Text},
         {"source", "", 0, 0, CellType::Name, {}, {}, {}, true, false},
         {"support", "", 0, 0, CellType::Count, {}, {}, {}, true, false},
         {"shown", "Name  (source)", 0, 0, CellType::Text, {}, {}, {}, false, true, false}},
        {kFoundHash, kFoundHow, kFoundShown}};
    return kind;
}

void PrintFound(StandardOutput& out, ListFormat format, const std::vector<FoundName>& found) {
    const RowKind& kind = FoundRowKind();
    // The table has no heading when nothing was found; tsv always has its heading.
    if (format == ListFormat::Tsv) {
        out << TsvHeading(kind);
    } else if (!found.empty()) {
        out << TableHeading(kind);
    }
    for (const FoundName& name : found) {
        const std::string how = HowShown(name);
        const std::string shown =
            EscapedName(name.Name) + "  (" + EscapedName(name.Source) +
            (name.Support > 1 ? ", " + std::to_string(name.Support) + " ways" : "") + ")";
        const Cell cells[] = {Cell::Of(name.Hash),   Cell::Of(name.Name),    Cell::Of(how),
                              Cell::Of(name.Source), Cell::Of(name.Support), Cell::Of(shown)};
        out << (format == ListFormat::Tsv ? TsvRow(kind, cells) : TableRow(kind, cells));
    }
}

std::string SummaryText(const DiscoveryResult& result) {
    if (result.UnknownHashes == 0) {
        return "No unknown hashes in the archives: nothing to find.\n";
    }
    std::string text = "Tried " + CountWithNoun(result.Tried, "candidate", "candidates") + " (";
    for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
        text += std::string(rule == 0 ? "" : ", ") + std::string(HowText(static_cast<Rule>(rule))) +
                " " + std::to_string(result.TriedByRule[rule]);
    }
    char chance[96];
    std::snprintf(chance, sizeof chance, "%.3g", result.Chance);
    text += ") against " + CountWithNoun(result.UnknownHashes, "unknown hash", "unknown hashes") +
            " in " + CountWithNoun(result.Rounds, "round", "rounds") +
            "; chance alone would give " + chance + " false matches.\n";
    std::size_t seen = 0;
    std::size_t guesses = 0;
    std::size_t hashes = 0;
    std::string undecided;
    for (std::size_t i = 0; i < result.Found.size();) {
        std::size_t end = i + 1;
        while (end < result.Found.size() && result.Found[end].Hash == result.Found[i].Hash) {
            ++end;
        }
        if (!Decides(result.Found, i, end)) {
            undecided += ' ' + HexText8(result.Found[i].Hash);
        }
        ++hashes;
        for (; i < end; ++i) {
            guesses += result.Found[i].Guess ? 1U : 0U;
            seen += !result.Found[i].Guess && IsSeen(result.Found[i].How) ? 1U : 0U;
        }
    }
    text += "Found " + CountWithNoun(result.Found.size(), "name", "names") + " (" +
            std::to_string(seen) + " seen, " +
            std::to_string(result.Found.size() - seen - guesses) + " made, " +
            CountWithNoun(guesses, "guess", "guesses") + ") for " + std::to_string(hashes) +
            " of " + CountWithNoun(result.UnknownHashes, "unknown hash", "unknown hashes") + ".\n";
    if (!undecided.empty()) {
        text += "Not decided, more than one name:" + undecided + "\n";
    }
    std::string leftOut;
    for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
        if (result.LeftOutByRule[rule] > 0) {
            leftOut += std::string(leftOut.empty() ? "" : ", ") + HowText(static_cast<Rule>(rule)) +
                       " " + std::to_string(result.LeftOutByRule[rule]);
        }
    }
    if (!leftOut.empty()) {
        text +=
            "Left out beyond the bound on each rule's candidates (--max-candidates): " + leftOut +
            ".\n";
    }
    std::string weak;
    for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
        const std::uint64_t texts = result.TextsLeftOutByRule[rule];
        const std::uint64_t candidates = result.WeakLeftOutByRule[rule];
        if (texts == 0 && candidates == 0) {
            continue;
        }
        weak += std::string(weak.empty() ? "" : ", ") + HowText(static_cast<Rule>(rule)) + " " +
                (texts > 0 ? CountWithNoun(texts, "text", "texts") : "") +
                (texts > 0 && candidates > 0 ? " and " : "") +
                (candidates > 0 ? CountWithNoun(candidates, "candidate", "candidates") : "");
    }
    if (!weak.empty()) {
        text += "Left out beyond the bounds on the data's evidence, the least supported first: " +
                weak + ".\n";
    }
    return text;
}

std::string AppendText(const std::string& listPath, const AppendChoice& choice) {
    std::string text = "Name list \"" + EscapedName(listPath) +
                       "\": " + std::to_string(choice.Names.size()) + " added, " +
                       std::to_string(choice.AlreadyThere) + " already there, " +
                       CountWithNoun(choice.Conflicts, "conflict", "conflicts");
    if (choice.MadeLeftOut > 0) {
        text += ", " + CountWithNoun(choice.MadeLeftOut, "made name", "made names") +
                " left out (--accept made adds them)";
    }
    return text + ".\n";
}
std::string ConflictText(const MergeConflict& conflict, const std::string& when) {
    return HexText8(conflict.Hash) + "  " + EscapedName(conflict.Name) + "  (the hash of " +
           EscapedName(conflict.Holder) + when + ")\n";
}

// tsv keeps standard output to its rows.
void ShowAppendReport(StandardOutput& out, ListFormat format, const std::string& report) {
    if (format == ListFormat::Tsv) {
        PrintLines(report);
    } else {
        out << report;
    }
}
} // namespace

ExitStatus Merge(const std::vector<std::string>& others, const NameLists& lists,
                 const HashLibrary& library, StandardOutput& out) {
    // Refused before it is read: reading a FIFO would wait for a writer first.
    PlaceOfListToWrite(lists.First);
    const HashRoutine hash = RoutineOf(library);
    // Lines are compared with the list that is written; the lists given after it with --names
    // are only said to hold a line, which the workflow moves from them into this one.
    NameBase base;
    LoadNameBase(base, lists.First, hash, [] {});
    std::vector<NameList> laterLists;
    for (const std::string& later : lists.More) {
        laterLists.push_back(ReadListFile(later));
    }
    std::vector<std::unordered_set<std::string_view>> laterLines;
    for (const NameList& later : laterLists) {
        laterLines.emplace_back(later.begin(), later.end());
    }
    ListMerger merger(base.Lines, base.Keys, hash);
    std::vector<std::string> names;
    std::size_t conflicts = 0;
    for (const std::string& other : others) {
        MergeChoice choice;
        try {
            choice = merger.ChooseFrom(ReadListFile(other));
        } catch (const Error& error) {
            PrintErrorAfterOutput(out, error.what());
            return ExitStatusFor(error);
        }
        std::string held;
        for (std::size_t later = 0; later < laterLines.size(); ++later) {
            const auto count = std::count_if(
                choice.Names.begin(), choice.Names.end(),
                [&](const std::string& name) { return laterLines[later].contains(name); });
            if (count > 0) {
                held += std::string(held.empty() ? " (" : ", ") + std::to_string(count) +
                        (held.empty() ? " of them" : "") + " in \"" +
                        EscapedName(lists.More[later]) + "\"";
            }
        }
        out << "Merging \"" + EscapedName(other) + "\": " + std::to_string(choice.Names.size()) +
                   " new" + (held.empty() ? "" : held + ")") + ", " +
                   std::to_string(choice.AlreadyThere) + " already there, " +
                   CountWithNoun(choice.Conflicts.size(), "conflict", "conflicts") + "\n";
        for (const MergeConflict& conflict : choice.Conflicts) {
            out << ConflictText(conflict, "");
        }
        conflicts += choice.Conflicts.size();
        names.insert(names.end(), choice.Names.begin(), choice.Names.end());
    }
    // As with --append: the report is out before the list changes.
    out.Flush();
    MergeOutcome outcome;
    try {
        outcome = AddMergedLines(lists.First, names, hash);
    } catch (const Error& error) {
        PrintErrorAfterOutput(out, error.what());
        return ExitStatusFor(error);
    }
    for (const MergeConflict& conflict : outcome.Conflicts) {
        out << ConflictText(conflict, ", added to the list meanwhile");
    }
    out << "Name list \"" + EscapedName(lists.First) + "\": " + std::to_string(outcome.Added) +
               " added, " +
               CountWithNoun(conflicts + outcome.Conflicts.size(), "conflict", "conflicts") +
               " left out" +
               (outcome.AlreadyThere > 0 ? ", " + std::to_string(outcome.AlreadyThere) +
                                               " added meanwhile by another run"
                                         : "") +
               ".\n";
    return ExitStatus::Completed;
}

namespace {
// unknown's command line, settled.
struct UnknownRequest {
    std::vector<std::string> Archives;
    NameLists Names;
    ListFormat Format = ListFormat::Table;
};

UnknownRequest UnknownRequestOf(const CommandLine& line) {
    return {line.Operands, NameListsOf(line.NamesPath, line.MoreNamesPaths), line.Format};
}

ExitStatus Survey(const UnknownRequest& request, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(request.Names, library);
    ExitStatus status = ExitStatus::Completed;
    CoveragePrinter printer(out, request.Format);
    for (const std::string& archive : request.Archives) {
        try {
            const ArchiveCoverage coverage = SurveyArchive(
                archive, base,
                [&](const ArchiveCoverage& counted) { printer.Head(archive, counted); },
                [&](const UnknownEntry& unknown) { printer.Row(archive, unknown); });
            if (!coverage.Accepted) {
                PrintErrorAfterOutput(out, archive + ": " + kInvalidArchiveText);
                status = std::max(status, ExitStatusFor(RunOutcome::Rejected));
                continue;
            }
            printer.End();
        } catch (const FileError& error) {
            // A table that fails midway still ends its part of the output as it began it.
            printer.End();
            PrintErrorAfterOutput(out, error.what());
            status = std::max(status, ExitStatusFor(error));
        }
    }
    printer.Finish();
    return status;
}

// discover's command line, settled.
struct DiscoverRequest {
    NameLists Names;
    // All but its progress, which the terminal's line gives.
    DiscoveryRequest Search;
    bool ShowProgress = false;
    ListFormat Format = ListFormat::Table;
    bool Append = false;
    bool AcceptMade = false;
    std::string AppendTo; // --append-to: the list for what --append leaves out; empty for none
};

DiscoverRequest DiscoverRequestOf(const CommandLine& line) {
    DiscoverRequest request;
    request.Names = NameListsOf(line.NamesPath, line.MoreNamesPaths);
    request.Search.Archives = line.Operands;
    request.Search.FromPaths = line.FromPaths;
    request.Search.Threads = line.Threads != 0 ? line.Threads : DefaultSearchThreadCount();
    request.Search.Rounds = line.Rounds;
    if (line.MaxCandidates != 0) {
        request.Search.MaxCandidates = line.MaxCandidates;
    }
    request.ShowProgress = !line.Quiet && StandardErrorIsTerminal();
    request.Format = line.Format;
    request.Append = line.Append;
    request.AcceptMade = line.AcceptMade;
    request.AppendTo = line.AppendTo;
    return request;
}

ExitStatus FindNames(const DiscoverRequest& request, const HashLibrary& library,
                     StandardOutput& out) {
    // The lists to write are refused before the search, which a list that cannot be written
    // would waste; reading a FIFO as the list would wait for a writer first.
    if (request.Append) {
        PlaceOfListToWrite(request.Names.First);
    }
    if (!request.AppendTo.empty()) {
        PlaceOfListToWrite(request.AppendTo);
    }
    const NameBase base = LoadBaseForArchives(request.Names, library);
    SearchProgressLine progress(request.ShowProgress);
    DiscoveryRequest search = request.Search;
    search.Progress = progress.Callback();
    DiscoveryResult result;
    try {
        // The library's routine depends on the text alone and keeps no state between calls:
        // the stand-in does not, and --threads 1 serves a library that might.
        result = Discover(base, library.Routine(), search);
    } catch (const Error& error) {
        progress.Clear();
        PrintError(error.what());
        return ExitStatusFor(error);
    }
    progress.Clear();
    PrintFound(out, request.Format, result.Found);
    // tsv keeps standard output to its rows, for scripts.
    const std::string summary = SummaryText(result);
    if (request.Format == ListFormat::Tsv) {
        out.Flush();
        PrintLines(summary);
    } else {
        out << summary;
    }
    if (!request.Append && request.AppendTo.empty()) {
        return ExitStatus::Completed;
    }
    // The results reach standard output before the list changes: a run whose output is lost
    // must not have grown the list behind the user's back.
    out.Flush();
    const std::string& listPath = request.Names.First;
    AppendChoice choice = ChooseNamesToAppend(result.Found, base.Lines, request.AcceptMade);
    std::string report;
    try {
        if (request.Append) {
            // Another run may have added some of them since the list was read.
            const std::size_t added = AppendLinesToList(listPath, choice.Names);
            choice.AlreadyThere += choice.Names.size() - added;
            choice.Names.resize(added);
            report += AppendText(listPath, choice);
        }
        if (!request.AppendTo.empty()) {
            const std::size_t added = AppendLinesToList(request.AppendTo, choice.LeftOut, true);
            report += "Name list \"" + EscapedName(request.AppendTo) + "\": " +
                      CountWithNoun(added, "made or guessed name", "made or guessed names") +
                      " added.\n";
        }
    } catch (const Error& error) {
        // What was appended before the failure is told first.
        ShowAppendReport(out, request.Format, report);
        PrintErrorAfterOutput(out, error.what());
        return ExitStatusFor(error);
    }
    ShowAppendReport(out, request.Format, report);
    return ExitStatus::Completed;
}
} // namespace

ExitStatus RunUnknown(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return Survey(UnknownRequestOf(line), library, out);
}

ExitStatus RunDiscover(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return FindNames(DiscoverRequestOf(line), library, out);
}

} // namespace gritwheel::cli
