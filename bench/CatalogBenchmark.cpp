// The browser's catalog on one archive and name list: the open, a filter keystroke, the sorts,
// choosing a folder, and the memory an entry costs beyond the name base. Prints one line a
// figure; bench/catalog_vs_list.sh runs it beside `xpac list --format tsv`.
//
// Usage: catalog_benchmark ARCHIVE LIST HASH_LIBRARY
#include "catalog/ArchiveCatalog.h"
#include "catalog/CatalogFilter.h"
#include "catalog/CatalogSelection.h"
#include "catalog/CatalogSort.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"
#include "platform/InputFile.h"
#include "xpac/UnpackRun.h"
#include "xpac/XpacRecords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The resident set and its peak so far, in bytes, from /proc/self/status.
std::uint64_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stoull(line.substr(key.size() + 1)) * 1024;
        }
    }
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    using namespace gritwheel;
    if (argc != 4) {
        std::fprintf(stderr, "usage: catalog_benchmark ARCHIVE LIST HASH_LIBRARY\n");
        return 2;
    }
    const HashLibrary library(argv[3]);
    const RawHashRoutine routine = library.Routine();
    NameBase base;
    const double baseSeconds = SecondsOf([&] {
        LoadNameBase(
            base, argv[2], [&](const std::string& text) { return routine(text.c_str()); }, [] {});
    });
    // The peak from here on: the name base's own load leaves its peak behind.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t beforeOpen = StatusBytes("VmRSS");

    std::optional<ArchiveCatalog> catalog;
    const double openSeconds = SecondsOf([&] { catalog.emplace(argv[1], base); });
    const std::uint64_t peak = StatusBytes("VmHWM");
    const std::uint32_t rows = catalog->RowCount();
    std::printf("entries\t%u\n", rows);
    std::printf("name base load s\t%.3f\n", baseSeconds);
    std::printf("open s\t%.3f\n", openSeconds);
    std::printf("peak bytes an entry beyond the base\t%.1f\n",
                static_cast<double>(peak - std::min(peak, beforeOpen)) / rows);

    const std::vector<CatalogRow> all = catalog->AllRows();
    // The keystrokes of typing a word, then of a pattern, each over every row.
    std::vector<std::string> typed;
    for (const std::string& text : {std::string("dir7/file12345"), std::string("**/file9*.bin")}) {
        for (std::size_t length = 1; length <= text.size(); ++length) {
            typed.push_back(text.substr(0, length));
        }
    }
    std::vector<double> keystrokes;
    std::size_t kept = 0;
    for (const std::string& text : typed) {
        CatalogFilter filter;
        filter.Text = text;
        filter.IgnoreCase = true;
        keystrokes.push_back(
            SecondsOf([&] { kept += FilterRows(*catalog, all, filter).Rows.size(); }));
        std::fprintf(stderr, "keystroke \"%s\": %.1f ms\n", text.c_str(), keystrokes.back() * 1000);
    }
    std::printf("filter keystroke median ms\t%.1f\n", Median(keystrokes) * 1000);
    std::printf("filter keystroke slowest ms\t%.1f\n",
                *std::max_element(keystrokes.begin(), keystrokes.end()) * 1000);
    CatalogFilter huge;
    huge.Text = std::string(4000, '*') + "file9*";
    std::printf("filter of a 4006-byte pattern ms\t%.1f\n",
                SecondsOf([&] { kept += FilterRows(*catalog, all, huge).Rows.size(); }) * 1000);

    for (const CatalogColumn column : {CatalogColumn::Size, CatalogColumn::Name}) {
        std::vector<CatalogRow> sorted = all;
        std::printf("sort by %s s\t%.3f\n", std::string(ColumnName(column)).c_str(),
                    SecondsOf([&] { SortRows(*catalog, sorted, column, false); }));
    }

    // The biggest folder, as a click on it shows it: its rows copied out and totalled.
    CatalogFolderIndex biggest = kCatalogRoot;
    for (CatalogFolderIndex f = 1; f < catalog->FolderCount(); ++f) {
        if (catalog->Folder(f).DirectEntries > catalog->Folder(biggest).DirectEntries ||
            biggest == kCatalogRoot) {
            biggest = f;
        }
    }
    std::vector<CatalogRow> shown;
    const double folderSeconds = SecondsOf([&] {
        const auto rowsOf = catalog->RowsOf(biggest, false);
        shown.assign(rowsOf.begin(), rowsOf.end());
        kept += TotalOf(*catalog, shown).Entries;
    });
    std::printf("choosing a folder of %zu entries ms\t%.2f\n", shown.size(), folderSeconds * 1000);
    // A thousand rows spread over the archive unpacked, against an archive of those thousand
    // entries alone unpacked the same way.
    struct QuietSink : UnpackSink {
        void EntryStarting(const EntryReport&) override {}
        void BytesDone(std::uint64_t, std::uint64_t) override {}
        void EntryDone(const EntryReport&) override {}
        void RunEnded(RunOutcome) override {}
    } sink;
    const std::uint32_t picked = std::min<std::uint32_t>(1000, rows);
    std::vector<CatalogRow> pickedRows;
    std::vector<XpacEntry> aloneRecords;
    std::string aloneData;
    {
        const InputFile archive(argv[1]);
        for (std::uint32_t i = 0; i < picked; ++i) {
            const CatalogRow row = static_cast<CatalogRow>(std::uint64_t{i} * rows / picked);
            pickedRows.push_back(row);
            std::string data(catalog->Size(row), '\0');
            data.resize(archive.ReadAt(catalog->Offset(row), data.data(), data.size()));
            const auto offset = static_cast<std::uint32_t>(
                kXpacHeaderSize + picked * kXpacEntrySize + aloneData.size());
            aloneRecords.push_back({catalog->Hash(row), offset,
                                    static_cast<std::uint32_t>(data.size()), catalog->ZSize(row),
                                    0});
            aloneData += data;
        }
    }
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("catalog-benchmark-" + std::to_string(rows));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "out");
    const std::string alonePath = (scratch / "alone.xpac").string();
    {
        std::ofstream file(alonePath, std::ios::binary);
        std::string bytes(kXpacHeaderSize + picked * kXpacEntrySize, '\0');
        XpacHeader header;
        header.EntryCount = picked;
        EncodeHeader(header, false, reinterpret_cast<unsigned char*>(bytes.data()));
        for (std::uint32_t i = 0; i < picked; ++i) {
            EncodeEntry(aloneRecords[i], false,
                        reinterpret_cast<unsigned char*>(bytes.data()) + kXpacHeaderSize +
                            i * kXpacEntrySize);
        }
        bytes += aloneData;
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string out = (scratch / "out").string();
    std::vector<double> pickedSeconds;
    std::vector<double> aloneSeconds;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        pickedSeconds.push_back(SecondsOf([&] { UnpackRows(*catalog, pickedRows, out, sink); }));
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        aloneSeconds.push_back(SecondsOf([&] { UnpackArchiveInto(alonePath, out, base, sink); }));
    }
    std::filesystem::remove_all(scratch);
    std::printf("unpack %u picked rows s\t%.3f\n", picked, Median(pickedSeconds));
    std::printf("unpack those %u alone s\t%.3f\n", picked, Median(aloneSeconds));
    std::printf("picked / alone\t%.2f\n", Median(pickedSeconds) / Median(aloneSeconds));
    std::fprintf(stderr, "(%zu rows kept in all)\n", kept);
    return 0;
}
