#include "DiffCommand.h"

#include "DiffPrinter.h"
#include "ErrorReport.h"
#include "NameBaseLoad.h"
#include "diff/ArchivePairDiff.h"

#include <iostream>

namespace gritwheel::cli {

ExitStatus RunDiff(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(line, library);
    const std::string& oldPath = line.Operands[0];
    const std::string& newPath = line.Operands[1];
    std::vector<DiffRow> rows;
    try {
        rows = DiffArchives(oldPath, newPath, base, line.All);
    } catch (const StreamError& error) {
        // Which pair the short range was found in; the rows are not printed.
        throw StreamError(StreamErrorText(oldPath + " / " + newPath, nullptr, error));
    }
    PrintDiffRows(out, line.Format, rows, line.All);
    const DiffSummary summary = SummaryOf(rows);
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
