#pragma once

#include "StandardOutput.h"
#include "diff/ArchivePairDiff.h"
#include "diff/ListFormat.h"

#include <string>
#include <vector>

namespace gritwheel::cli {

// The rows of a diff in the list's formats; names escaped as `list` escapes them.
void PrintDiffRows(StandardOutput& out, ListFormat format, const DiffRows& rows);

// "1 added, 0 removed, 2 changed, 7 same; 10 bytes added, 0 removed, 96 changed"
std::string DiffSummaryText(const DiffSummary& summary);

} // namespace gritwheel::cli
