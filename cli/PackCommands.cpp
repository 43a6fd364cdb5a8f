#include "PackCommands.h"

#include "ErrorReport.h"
#include "JsonText.h"
#include "NameBaseLoad.h"
#include "ProgressBar.h"
#include "pack/ArchiveFacts.h"
#include "pack/ArchiveImage.h"
#include "pack/PackErrors.h"
#include "pack/PackRun.h"
#include "platform/FileErrors.h"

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
            bar_->Show(done, count, 0, 0);
        }
    }
    void Written(std::uint64_t done, std::uint64_t total) override {
        if (bar_) {
            bar_->Show(files_, files_, done, total);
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
                       std::to_string(summary.BytesWritten) + " bytes written\n";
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
           std::to_string(size) + " bytes)";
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

std::string JsonEntries(const std::vector<std::uint32_t>& entries) {
    std::string text = "[";
    for (const std::uint32_t entry : entries) {
        text += (text.size() > 1 ? ", " : "") + std::to_string(entry);
    }
    return text + "]";
}

struct GapReport {
    std::uint64_t Bytes = 0;
    bool AllZeros = true;
    std::vector<bool> Zeros;
};

GapReport ReadGaps(const ArchiveImage& archive, const ArchiveFacts& facts) {
    GapReport report;
    for (const DataGap& gap : facts.Gaps) {
        report.Bytes += gap.Size;
        report.Zeros.push_back(IsAllZeros(archive.File(), gap.Start, gap.Size));
        report.AllZeros = report.AllZeros && report.Zeros.back();
    }
    return report;
}

// Lists at most this many gaps and pairs in the table; json lists them all.
constexpr std::size_t kListedInTable = 10;

std::string InfoTable(const std::string& path, const ArchiveFacts& facts, const GapReport& gaps,
                      char separator) {
    std::vector<std::pair<std::string, std::string>> rows{
        {"Archive", path},
        {"Byte order", ByteOrderText(facts)},
        {"Entries", std::to_string(facts.EntryCount)},
        {"File size", std::to_string(facts.FileSize)},
        {"Table end", std::to_string(facts.TableEnd)},
        {"Data start", facts.DataStart ? std::to_string(*facts.DataStart) : "none"},
        {"Alignment", std::to_string(facts.Alignment)}};
    rows.emplace_back("Gaps", facts.Gaps.empty()
                                  ? "none"
                                  : std::to_string(facts.Gaps.size()) + ", " +
                                        std::to_string(gaps.Bytes) + " bytes, " +
                                        (gaps.AllZeros ? "all zeros" : "not all zeros"));
    for (std::size_t i = 0; i < facts.Gaps.size() && i < kListedInTable; ++i) {
        rows.emplace_back("  gap", Range(facts.Gaps[i].Start, facts.Gaps[i].Size) +
                                       (gaps.Zeros[i] ? ", zeros" : ", not zeros"));
    }
    rows.emplace_back("Shared ranges", Pairs(facts.Shared));
    rows.emplace_back("Overlapping", Pairs(facts.Overlapping));
    rows.emplace_back("Inside the table", Entries(facts.InsideTable));
    rows.emplace_back("Outside the file", Entries(facts.Outside));
    rows.emplace_back("ZSize = Size", facts.ZSizeDiffers == 0
                                          ? "for every entry"
                                          : "not for " + std::to_string(facts.ZSizeDiffers) +
                                                " entries (they may be stored compressed)");
    rows.emplace_back("Fifth words", FifthWordText(facts.FifthWords));
    std::vector<std::string> words;
    for (const HeaderWordMatch& match : facts.HeaderWords) {
        words.push_back(HeaderWordText(match));
    }
    rows.emplace_back("Header words",
                      words.empty() ? "none a quantity of the file" : Joined(words));
    std::string text;
    for (const auto& [key, value] : rows) {
        text += separator == '\t' ? key + "\t" + value + "\n"
                                  : key + ":" + std::string(18 - key.size(), ' ') + value + "\n";
    }
    return text;
}

std::string JsonPairs(const std::vector<EntryPair>& pairs) {
    std::string text = "[";
    for (const EntryPair& pair : pairs) {
        text += (text.size() > 1 ? ", [" : "[") + std::to_string(pair.First) + ", " +
                std::to_string(pair.Second) + "]";
    }
    return text + "]";
}

std::string InfoJson(const std::string& path, const ArchiveFacts& facts, const GapReport& gaps) {
    std::string text = "{\n";
    const auto member = [&text](const std::string& name, const std::string& value) {
        text +=
            (text.size() > 2 ? ",\n" : "") + std::string("  ") + JsonString(name) + ": " + value;
    };
    member("archive", JsonString(path));
    member("big_endian", facts.BigEndian ? "true" : "false");
    member("byte_order", JsonString(ByteOrderText(facts)));
    member("entries", std::to_string(facts.EntryCount));
    member("file_size", std::to_string(facts.FileSize));
    member("table_end", std::to_string(facts.TableEnd));
    member("data_start", facts.DataStart ? std::to_string(*facts.DataStart) : "null");
    member("alignment", std::to_string(facts.Alignment));
    std::string gapList = "[";
    for (std::size_t i = 0; i < facts.Gaps.size(); ++i) {
        gapList += std::string(i == 0 ? "" : ", ") +
                   "{\"start\": " + std::to_string(facts.Gaps[i].Start) +
                   ", \"size\": " + std::to_string(facts.Gaps[i].Size) +
                   ", \"zeros\": " + (gaps.Zeros[i] ? "true" : "false") + "}";
    }
    member("gaps", gapList + "]");
    member("shared", JsonPairs(facts.Shared));
    member("overlapping", JsonPairs(facts.Overlapping));
    member("inside_table", JsonEntries(facts.InsideTable));
    member("outside", JsonEntries(facts.Outside));
    member("zsize_differs", std::to_string(facts.ZSizeDiffers));
    member("fifth_words", JsonString(FifthWordText(facts.FifthWords)));
    std::string words = "[";
    for (const HeaderWordMatch& match : facts.HeaderWords) {
        words += std::string(words.size() > 1 ? ", " : "") +
                 "{\"word\": " + std::to_string(match.Word) +
                 ", \"quantity\": " + JsonString(std::string(QuantityName(match.Quantity))) +
                 ", \"big_endian\": " + (match.BigEndian ? "true" : "false") + "}";
    }
    member("header_words", words + "]");
    return text + "\n}\n";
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
        out << (request.Format == ListFormat::Json
                    ? InfoJson(path, facts, gaps)
                    : InfoTable(path, facts, gaps, request.Format == ListFormat::Tsv ? '\t' : ' '));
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
