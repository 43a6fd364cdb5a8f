#include "DiffCommand.h"

#include "DiffPrinter.h"
#include "ErrorReport.h"
#include "NameBaseLoad.h"
#include "diff/ArchivePairDiff.h"

#include <iostream>
#include <optional>

namespace gritwheel::cli {

namespace {
// diff's command line, settled.
struct DiffRequest {
    std::string OldPath;
    std::string NewPath;
    NameLists Names;
    bool All = false; // the same entries too
    ListFormat Format = ListFormat::Table;
};

DiffRequest DiffRequestOf(const CommandLine& line) {
    return {line.Operands[0], line.Operands[1], NameListsOf(line.NamesPath, line.MoreNamesPaths),
            line.All, line.Format};
}

ExitStatus Diff(const DiffRequest& request, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(request.Names, library);
    const std::string& oldPath = request.OldPath;
    const std::string& newPath = request.NewPath;
    std::optional<DiffRows> rows;
    try {
        rows.emplace(DiffArchives(oldPath, newPath, base, request.All));
    } catch (const EntryReadError& error) {
        // Where the short range was found; the rows are not printed.
        throw StreamError(EntryReadErrorText(error), error.Code());
    }
    PrintDiffRows(out, request.Format, *rows);
    const DiffSummary& summary = rows->Summary();
    // The tsv and json rows stay rows alone, for the programs that read them.
    if (request.Format == ListFormat::Table) {
        out << DiffSummaryText(summary) + "\n";
    } else {
        out.Flush();
        PrintLines(DiffSummaryText(summary));
    }
    return summary.Different() ? ExitStatus::Differ : ExitStatus::Completed;
}
} // namespace

ExitStatus RunDiff(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return Diff(DiffRequestOf(line), library, out);
}

} // namespace gritwheel::cli
