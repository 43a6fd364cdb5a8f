#include "Commands.h"

#include "JsonText.h"
#include "ProgressBar.h"
#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "platform/ListFile.h"
#include "platform/MessageText.h"
#include "platform/PathParts.h"
#include "platform/ProgramFolder.h"
#include "xpac/UnpackRun.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <unistd.h>

namespace gritwheel::cli {

namespace {

const char* const kInvalidArchive = "Invalid XPAC archive!";
const char* const kUnpacked = "XPAC Archive Successfully Unpacked.";

void PrintError(const std::string& message) {
    std::cerr << WithClosingPeriod(message) << "\n";
}

std::string ListPath(const CommandLine& line) {
    return line.NamesPath.empty() ? ListFilePathIn(ProgramFolder()) : AbsolutePath(line.NamesPath);
}

HashRoutine RoutineOf(const HashLibrary& library) {
    return [&library](const std::string& text) { return library.Hash(text); };
}

// Reports a list that cannot be read and gives nothing then.
std::optional<NameBase> LoadBase(const CommandLine& line, const HashLibrary& library) {
    NameBase base;
    try {
        LoadNameBase(base, ListPath(line), RoutineOf(library), [] {});
    } catch (const FileError& error) {
        PrintError(error.what());
        return std::nullopt;
    }
    return base;
}

// As the desktop program does: a missing list is reported and the base stays empty.
NameBase LoadBaseOrReport(const CommandLine& line, const HashLibrary& library) {
    return LoadBase(line, library).value_or(NameBase{});
}

class UnpackReport : public UnpackSink {
public:
    explicit UnpackReport(bool showProgress) {
        if (showProgress) {
            progress_.emplace(stderr);
        }
    }

    void EntryStarting(const EntryReport& report) override {
        count_ = report.Count;
        ++entries_;
        (report.Known ? named_ : unknown_) += 1;
        pendingBytes_ = report.Entry.DataSize;
    }

    void LetEventsRun() override {
        bytes_ += pendingBytes_;
        if (progress_) {
            progress_->Show(entries_, count_, bytes_);
        }
    }

    void RunEnded(RunOutcome) override {
        if (progress_) {
            progress_->Clear();
        }
    }

    std::string Summary() const {
        return std::to_string(entries_) + " entries, " + std::to_string(named_) + " named, " +
               std::to_string(unknown_) + " unknown, " + std::to_string(bytes_) + " bytes written";
    }

private:
    std::optional<ProgressBar> progress_;
    std::uint32_t count_ = 0;
    std::uint32_t entries_ = 0;
    std::uint32_t named_ = 0;
    std::uint32_t unknown_ = 0;
    std::uint64_t pendingBytes_ = 0;
    std::uint64_t bytes_ = 0;
};

struct ListedRow {
    std::string Name;
    XpacEntry Entry;
};

class ListCollector : public UnpackSink {
public:
    void EntryStarting(const EntryReport& report) override {
        rows.push_back({report.Name, report.Entry});
    }
    void LetEventsRun() override {}
    void RunEnded(RunOutcome) override {}

    std::vector<ListedRow> rows;
};

void PrintRows(const std::vector<ListedRow>& rows, ListFormat format) {
    std::string out;
    switch (format) {
    case ListFormat::Tsv:
        out = "name\toffset\tzsize\tsize\thash\n";
        for (const ListedRow& row : rows) {
            out += row.Name + "\t" + HexText8(row.Entry.DataOffset) + "\t" +
                   std::to_string(row.Entry.ZSize) + "\t" + std::to_string(row.Entry.DataSize) +
                   "\t" + HexText8(row.Entry.NameHash) + "\n";
        }
        break;
    case ListFormat::Json:
        out = "[";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ListedRow& row = rows[i];
            out += std::string(i == 0 ? "\n" : ",\n") + "  {\"name\": " + JsonString(row.Name) +
                   ", \"offset\": \"" + HexText8(row.Entry.DataOffset) +
                   "\", \"zsize\": " + std::to_string(row.Entry.ZSize) +
                   ", \"size\": " + std::to_string(row.Entry.DataSize) + ", \"hash\": \"" +
                   HexText8(row.Entry.NameHash) + "\"}";
        }
        out += rows.empty() ? "]\n" : "\n]\n";
        break;
    case ListFormat::Table: {
        char cells[64];
        out = "Offset    ZSize      Size       Hash      Hash / FileName\n";
        for (const ListedRow& row : rows) {
            std::snprintf(cells, sizeof cells, "%s  %-10u %-10u %s  ",
                          HexText8(row.Entry.DataOffset).c_str(), row.Entry.ZSize,
                          row.Entry.DataSize, HexText8(row.Entry.NameHash).c_str());
            out += cells + row.Name + "\n";
        }
        break;
    }
    }
    std::cout << out;
}

} // namespace

int RunUnpack(const CommandLine& line, const HashLibrary& library) {
    const NameBase base = LoadBaseOrReport(line, library);
    const bool showProgress = !line.Quiet && ::isatty(STDERR_FILENO);
    int status = 0;
    for (const std::string& archive : line.Operands) {
        UnpackReport report(showProgress);
        try {
            if (UnpackArchive(archive, base, report) == RunOutcome::Rejected) {
                PrintError(archive + ": " + kInvalidArchive);
                status = 1;
                continue;
            }
            std::cout << archive << ": " << report.Summary() << "\n" << kUnpacked << std::endl;
        } catch (const FileError& error) {
            report.RunEnded(RunOutcome::Completed);
            PrintError(error.what());
            status = 1;
        }
    }
    return status;
}

int RunList(const CommandLine& line, const HashLibrary& library) {
    const NameBase base = LoadBaseOrReport(line, library);
    ListCollector collector;
    try {
        if (ListArchive(line.Operands[0], base, collector) == RunOutcome::Rejected) {
            PrintError(line.Operands[0] + ": " + kInvalidArchive);
            return 1;
        }
    } catch (const FileError& error) {
        PrintRows(collector.rows, line.Format);
        PrintError(error.what());
        return 1;
    }
    PrintRows(collector.rows, line.Format);
    return 0;
}

int RunHash(const CommandLine& line, const HashLibrary& library) {
    for (const std::string& text : line.Operands) {
        std::cout << HashCalculatorText(RoutineOf(library), text) << "\n";
    }
    return 0;
}

int RunNames(const CommandLine& line, const HashLibrary& library) {
    const std::optional<NameBase> loaded = LoadBase(line, library);
    if (!loaded) {
        return 1;
    }
    const NameBase& base = *loaded;
    std::cout << "Base Records: " << base.Keys.RecordCount() << "\n";
    if (!line.Collisions) {
        return 0;
    }
    std::map<PathHash, std::vector<std::string_view>> byHash;
    for (const std::string_view text : base.Lines) {
        auto& lines = byHash[library.Hash(HashedText(text))];
        if (std::find(lines.begin(), lines.end(), text) == lines.end()) {
            lines.push_back(text);
        }
    }
    for (const auto& [hash, lines] : byHash) {
        if (lines.size() < 2) {
            continue;
        }
        std::cout << HexText8(hash);
        for (const std::string_view text : lines) {
            std::cout << "\t" << text;
        }
        std::cout << "\n";
    }
    return 0;
}

} // namespace gritwheel::cli
