#include "DiffCommand.h"

#include "DiffPrinter.h"
#include "ErrorReport.h"
#include "NameBaseLoad.h"
#include "diff/ArchivePairDiff.h"

#include <iostream>
#include <optional>

namespace gritwheel::cli {

ExitStatus RunDiff(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(line, library);
    const std::string& oldPath = line.Operands[0];
    const std::string& newPath = line.Operands[1];
    std::optional<DiffRows> rows;
    try {
        rows.emplace(DiffArchives(oldPath, newPath, base, line.All));
    } catch (const EntryReadError& error) {
        // Where the short range was found; the rows are not printed.
        throw StreamError(EntryReadErrorText(error), error.Code());
    }
    PrintDiffRows(out, line.Format, *rows);
    const DiffSummary& summary = rows->Summary();
    // The tsv and json rows stay rows alone, for the programs that read them.
    if (line.Format == ListFormat::Table) {
        out << DiffSummaryText(summary) + "\n";
    } else {
        out.Flush();
        std::cerr << DiffSummaryText(summary) << "\n";
    }
    return summary.Different() ? ExitStatus::Differ : ExitStatus::Completed;
}

} // namespace gritwheel::cli
