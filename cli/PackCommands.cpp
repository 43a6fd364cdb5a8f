#include "PackCommands.h"

#include "ErrorReport.h"
#include "NameBaseLoad.h"
#include "ProgressBar.h"
#include "RowWriter.h"
#include "pack/ArchiveFacts.h"
#include "pack/ArchiveImage.h"
#include "pack/PackErrors.h"
#include "pack/PackRun.h"
#include "platform/CountWithNoun.h"
#include "platform/FileErrors.h"

#include <deque>
#include <optional>

namespace gritwheel::cli {

namespace {
class PackReport : public PackProgress {
public:
    explicit PackReport(bool showProgress) {
        if (showProgress) {
            bar_.emplace(stderr);
        }
    }
    void Compared(std::uint32_t done, std::uint32_t count) override {
        files_ = count;
        if (bar_) {
            bar_->ShowBytes(done, count, 0, 0);
        }
    }
    void Written(std::uint64_t done, std::uint64_t total) override {
        if (bar_) {
            bar_->ShowBytes(files_, files_, done, total);
        }
    }
    void Finish() { bar_.reset(); }

private:
    std::optional<ProgressBar> bar_;
    std::uint32_t files_ = 0;
};

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

std::string SummaryText(const std::string& newPath, const PackSummary& summary) {
    std::string text = newPath + ": " + Joined(EntryCountTexts(summary)) + "; " +
                       CountWithNoun(summary.BytesWritten, "byte", "bytes") + " written\n";
    if (!summary.LeftOut.empty()) {
        text += "Left out, naming no entry (--add packs them): " + Joined(summary.LeftOut) + "\n";
    }
    if (!summary.Unread.empty()) {
        text += "Left out, links and special files, never followed or read: " +
                Joined(UnreadTexts(summary)) + "\n";
    }
    if (!summary.AddedHashing.empty()) {
        text += summary.AddedHashing + "\n";
    }
    if (!summary.Updated.empty()) {
        text += "Computed anew: " + Joined(summary.Updated) + "\n";
    }
    if (!summary.Kept.empty()) {
        text += "Kept without knowing their meaning: " + Joined(summary.Kept) + "\n";
    }
    return text + "XPAC archive packed.\n";
}

std::string Range(std::uint64_t start, std::uint64_t size) {
    return std::to_string(start) + " to " + std::to_string(start + size - 1) + " (" +
           CountWithNoun(size, "byte", "bytes") + ")";
}

std::string Pairs(const std::vector<EntryPair>& pairs) {
    std::vector<std::string> parts;
    for (const EntryPair& pair : pairs) {
        parts.push_back(std::to_string(pair.First) + " and " + std::to_string(pair.Second));
    }
    return parts.empty() ? "none" : "entries " + Joined(parts);
}

std::string Entries(const std::vector<std::uint32_t>& entries) {
    std::vector<std::string> parts;
    for (const std::uint32_t entry : entries) {
        parts.push_back(std::to_string(entry));
    }
    return parts.empty() ? "none" : "entries " + Joined(parts);
}

// Zeros holds one flag for each element of the facts' Gaps, at the same index.
struct GapReport {
    std::uint64_t Bytes = 0;
    // Starts true so that one non-zero gap turns it false for good. It is also true without gaps,
    // where InfoTable writes "none" instead.
    bool AllZeros = true;
    std::vector<bool> Zeros;
};

GapReport ReadGaps(const ArchiveImage& archive, const ArchiveFacts& facts) {
    GapReport report;
    for (const DataGap& gap : facts.Gaps) {
        report.Bytes += gap.Size;
        // Tested outside the && below, which would skip the call after the first non-zero gap and
        // leave Zeros shorter than Gaps.
        report.Zeros.push_back(IsAllZeros(archive.File(), gap.Start, gap.Size));
        report.AllZeros = report.AllZeros && report.Zeros.back();
    }
    return report;
}

// Lists at most this many gaps in the table; json lists them all.
constexpr std::size_t kListedInTable = 10;

// info's one record: the lines of table and tsv and the members of json, some of them shown in
// only one of the two, since a list reads as a sentence in a line and as an array in json.
class InfoRecord {
public:
    // In table, tsv and json alike.
    void Both(std::string_view key, std::string_view heading, CellType type, Cell cell,
              std::string_view absent = {}) {
        kind_.Columns.push_back({key, heading, 0, 0, type, {}, absent, absent});
        cells_.push_back(cell);
    }
    void TableOnly(std::string_view heading, std::string text) {
        kind_.Columns.push_back({{}, heading, 0, 0, CellType::Text, {}, {}, {}, false, true, true});
        cells_.push_back(Cell::Of(Kept(std::move(text))));
    }
    void JsonOnly(std::string_view key, CellType type, Cell cell) {
        kind_.Columns.push_back({key, {}, 0, 0, type, {}, {}, {}, true, false, false});
        cells_.push_back(cell);
    }
    // A text or a list that lives as long as the record.
    std::string_view Kept(std::string text) { return texts_.emplace_back(std::move(text)); }
    const RowList& Kept(RowList list) { return lists_.emplace_back(std::move(list)); }

    std::string Text(ListFormat format) const { return RecordText(kind_, cells_, format); }

private:
    RowKind kind_;
    std::vector<Cell> cells_;
    std::deque<std::string> texts_;
    std::deque<RowList> lists_;
};

// Entries by their numbers, in json an array of numbers.
RowList EntryList(const std::vector<std::uint32_t>& entries) {
    RowList list{{{{"entry", "", 0, 0, CellType::Count}}, {}}, ListShape::Values, {}};
    for (const std::uint32_t entry : entries) {
        list.Rows.push_back({Cell::Of(entry)});
    }
    return list;
}

// Pairs of entries, in json an array of two numbers each.
RowList PairList(const std::vector<EntryPair>& pairs) {
    RowList list{
        {{{"first", "", 0, 0, CellType::Count}, {"second", "", 0, 0, CellType::Count}}, {}},
        ListShape::Arrays,
        {}};
    for (const EntryPair& pair : pairs) {
        list.Rows.push_back({Cell::Of(pair.First), Cell::Of(pair.Second)});
    }
    return list;
}

std::string InfoText(const std::string& path, const ArchiveFacts& facts, const GapReport& gaps,
                     ListFormat format) {
    InfoRecord record;
    record.Both("archive", "Archive", CellType::Text, Cell::Of(path));
    record.JsonOnly("big_endian", CellType::Flag, Cell::Of(facts.BigEndian ? 1u : 0u));
    record.Both("byte_order", "Byte order", CellType::Text,
                Cell::Of(record.Kept(ByteOrderText(facts))));
    record.Both("entries", "Entries", CellType::Count, Cell::Of(facts.EntryCount));
    record.Both("file_size", "File size", CellType::Count, Cell::Of(facts.FileSize));
    record.Both("table_end", "Table end", CellType::Count, Cell::Of(facts.TableEnd));
    record.Both("data_start", "Data start", CellType::Count,
                facts.DataStart ? Cell::Of(*facts.DataStart) : Cell::Absent(), "none");
    record.Both("alignment", "Alignment", CellType::Count, Cell::Of(facts.Alignment));
    record.TableOnly("Gaps", facts.Gaps.empty()
                                 ? "none"
                                 : std::to_string(facts.Gaps.size()) + ", " +
                                       CountWithNoun(gaps.Bytes, "byte", "bytes") + ", " +
                                       (gaps.AllZeros ? "all zeros" : "not all zeros"));
    RowList gapList{{{{"start", "", 0, 0, CellType::Count},
                      {"size", "", 0, 0, CellType::Count},
                      {"zeros", "", 0, 0, CellType::Flag}},
                     {}},
                    ListShape::Objects,
                    {}};
    for (std::size_t i = 0; i < facts.Gaps.size(); ++i) {
        if (i < kListedInTable) {
            record.TableOnly("  gap", Range(facts.Gaps[i].Start, facts.Gaps[i].Size) +
                                          (gaps.Zeros[i] ? ", zeros" : ", not zeros"));
        }
        gapList.Rows.push_back({Cell::Of(facts.Gaps[i].Start), Cell::Of(facts.Gaps[i].Size),
                                Cell::Of(gaps.Zeros[i] ? 1u : 0u)});
    }
    record.JsonOnly("gaps", CellType::List, Cell::Of(record.Kept(std::move(gapList))));
    record.TableOnly("Shared ranges", Pairs(facts.Shared));
    record.JsonOnly("shared", CellType::List, Cell::Of(record.Kept(PairList(facts.Shared))));
    record.TableOnly("Overlapping", Pairs(facts.Overlapping));
    record.JsonOnly("overlapping", CellType::List,
                    Cell::Of(record.Kept(PairList(facts.Overlapping))));
    record.TableOnly("Inside the table", Entries(facts.InsideTable));
    record.JsonOnly("inside_table", CellType::List,
                    Cell::Of(record.Kept(EntryList(facts.InsideTable))));
    record.TableOnly("Outside the file", Entries(facts.Outside));
    record.JsonOnly("outside", CellType::List, Cell::Of(record.Kept(EntryList(facts.Outside))));
    record.TableOnly("ZSize = Size", facts.ZSizeDiffers == 0
                                         ? "for every entry"
                                         : "not for " + std::to_string(facts.ZSizeDiffers) +
                                               " entries (they may be stored compressed)");
    record.JsonOnly("zsize_differs", CellType::Count, Cell::Of(facts.ZSizeDiffers));
    record.Both("fifth_words", "Fifth words", CellType::Text,
                Cell::Of(record.Kept(FifthWordText(facts.FifthWords))));
    std::vector<std::string> words;
    RowList wordList{{{{"word", "", 0, 0, CellType::Count},
                       {"quantity", "", 0, 0, CellType::Text},
                       {"big_endian", "", 0, 0, CellType::Flag}},
                      {}},
                     ListShape::Objects,
                     {}};
    for (const HeaderWordMatch& match : facts.HeaderWords) {
        words.push_back(HeaderWordText(match));
        wordList.Rows.push_back({Cell::Of(static_cast<std::uint64_t>(match.Word)),
                                 Cell::Of(QuantityName(match.Quantity)),
                                 Cell::Of(match.BigEndian ? 1u : 0u)});
    }
    record.TableOnly("Header words", words.empty() ? "none a quantity of the file" : Joined(words));
    record.JsonOnly("header_words", CellType::List, Cell::Of(record.Kept(std::move(wordList))));
    return record.Text(format);
}

// pack's command line, settled.
struct PackCommand {
    NameLists Names;
    PackRequest Pack;
    bool ShowProgress = false;
};

PackCommand PackCommandOf(const CommandLine& line) {
    PackCommand command;
    command.Names = NameListsOf(line.NamesPath, line.MoreNamesPaths);
    command.Pack.Original = line.LikePath;
    command.Pack.Folder = line.Operands[0];
    command.Pack.NewPath = line.Operands[1];
    command.Pack.Add = line.Add;
    command.Pack.Compact = line.Compact;
    command.ShowProgress = !line.Quiet && StandardErrorIsTerminal();
    return command;
}

ExitStatus Pack(const PackCommand& command, const HashLibrary& library, StandardOutput& out) {
    const NameBase base = LoadBaseForArchives(command.Names, library);
    const std::string& newPath = command.Pack.NewPath;
    PackReport report(command.ShowProgress);
    try {
        const PackSummary summary = PackArchive(command.Pack, base, RoutineOf(library), report);
        report.Finish();
        out << SummaryText(newPath, summary);
    } catch (const StreamError& error) {
        report.Finish();
        PrintError(StreamErrorText(newPath, nullptr, error));
        return ExitStatusFor(error);
    } catch (const Error& error) {
        report.Finish();
        PrintError(error.what());
        return ExitStatusFor(error);
    }
    return ExitStatus::Completed;
}

// info's command line, settled.
struct InfoRequest {
    std::string Archive;
    ListFormat Format = ListFormat::Table;
};

ExitStatus Info(const InfoRequest& request, StandardOutput& out) {
    const std::string& path = request.Archive;
    try {
        const ArchiveImage archive(path);
        const ArchiveFacts facts = AnalyseArchive(archive);
        const GapReport gaps = ReadGaps(archive, facts);
        out << InfoText(path, facts, gaps, request.Format);
    } catch (const StreamError& error) {
        PrintError(StreamErrorText(path, nullptr, error));
        return ExitStatusFor(error);
    } catch (const Error& error) {
        PrintError(error.what());
        return ExitStatusFor(error);
    }
    return ExitStatus::Completed;
}
} // namespace

// RunPack hands LikePath on without testing it, so this check has to come first.
void CheckPack(const CommandLine& line) {
    if (line.LikePath.empty()) {
        throw UsageError("\"pack\" needs --like ORIGINAL.xpac, the archive the folder came from");
    }
}

ExitStatus RunPack(const CommandLine& line, const HashLibrary& library, StandardOutput& out) {
    return Pack(PackCommandOf(line), library, out);
}

ExitStatus RunInfo(const CommandLine& line, const HashLibrary&, StandardOutput& out) {
    return Info({line.Operands[0], line.Format}, out);
}

} // namespace gritwheel::cli
