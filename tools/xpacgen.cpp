// Makes XPAC archives for the demo, the tests and the benchmarks.
#include "ArchiveBuilder.h"
#include "hashlib/HashLibrary.h"
#include "namebase/ListFile.h"
#include "namebase/NameBase.h"
#include "platform/DecimalCount.h"
#include "xpac/XpacRecords.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using namespace gritwheel;

// Printed after a UsageError and when no command matches. Its option list has to be kept in step
// with the branches in Synth by hand.
constexpr const char* kUsage =
    "usage: xpacgen demo LIST ARCHIVE\n"
    "       xpacgen synth [--entries N] [--size MIN[-MAX]] [--folders F] [--grouped]\n"
    "                     [--big-endian] [--names LIST] [--extra-names K] [--tree DIR]\n"
    "                     [--data-at OFFSET] ARCHIVE\n"
    "  synth writes N entries named dirF/fileN.bin with sizes spread evenly from MIN to MAX\n"
    "  bytes, entry N in folder N mod F or, with --grouped, folder by folder; --names writes\n"
    "  their paths (and K more unrelated lines) as a name list, --tree writes the same entries\n"
    "  as a plain folder tree, --data-at puts the first entry's data at OFFSET and leaves a\n"
    "  hole before it (a sparse archive whose entries may end above 4 GiB).\n"
    "       xpacgen pack FOLDER ARCHIVE\n"
    "  pack stores every file below FOLDER, named by its path from FOLDER with \"/\" between\n"
    "  folders, in path order.\n"
    "       xpacgen seeds unpack|names FOLDER\n"
    "  seeds writes starting inputs for the fuzzers in fuzz/: archives each followed by their\n"
    "  name list and the list's length in two bytes (unpack), or name lists (names).\n";

// A type of its own lets main tell a wrong command line (usage text, exit code 2) from a failure
// while working (exit code 1).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opening empties an existing file at once. Binary mode keeps line breaks and data bytes as they
// are given, which the offsets in the archive's table depend on.
std::ofstream OpenOutput(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    return out;
}

// Buffered bytes may reach the disk only on close, so a full disk can show up as late as here. The
// stream's error state is sticky, so this one test also covers every earlier write; leaving the
// close to the destructor would lose the error silently.
void Finish(std::ofstream& out, const std::string& path) {
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

int MakeDemo(const std::string& listPath, const std::string& outPath) {
    const HashLibrary library(HashLibrary::PathBesideProgram());
    std::vector<BuiltEntry> entries;
    for (const std::string_view listed : ReadListFile(listPath)) {
        // A string is needed because a string_view cannot be joined to the literals below with +.
        const std::string line(listed);
        if (line.empty()) {
            continue;
        }
        const std::string data = "Demo contents of " + line + "\n";
        entries.push_back(
            {library.Hash(HashedText(line)), data, static_cast<std::uint32_t>(data.size()), 0});
    }
    // This path is hashed without coming from the list, which gives the demo one entry that a
    // lookup by name list cannot resolve, as long as the list does not happen to contain it.
    const std::string unlisted = "An entry whose path is not in the name list.\n";
    entries.push_back({library.Hash(HashedText("data/unlisted/secret.bin")), unlisted,
                       static_cast<std::uint32_t>(unlisted.size()), 0});
    // Opening truncates, so it waits until the entries are built: an exception before this point
    // leaves an earlier archive as it was.
    std::ofstream out = OpenOutput(outPath);
    out << BuildArchive(entries, false);
    Finish(out, outPath);
    return 0;
}

std::uint64_t ParseNumber(const std::string& text) {
    const std::optional<std::uint64_t> value =
        DecimalCount(text, 0, std::numeric_limits<std::uint64_t>::max());
    if (!value) {
        throw UsageError("not a number: " + text);
    }
    return *value;
}

// The initial values are what Synth uses for options that are not given. An empty NamesPath or
// TreePath means that output is not written, and ExtraNames has no effect without NamesPath.
struct SynthOptions {
    std::uint64_t Entries = 1000;
    std::uint64_t MinSize = 1024;
    std::uint64_t MaxSize = 1024;
    std::uint64_t Folders = 10;
    std::uint64_t ExtraNames = 0;
    // Zero stands for "not given": the data then follows the table directly.
    std::uint64_t DataAt = 0;
    bool BigEndian = false;
    bool Grouped = false;
    std::string NamesPath;
    std::string TreePath;
    std::string ArchivePath;
};

// Entry i goes to folder i mod F, or with --grouped the entries of a folder come one after the
// other, as a packer walking a folder tree would store them.
std::string SynthName(const SynthOptions& options, std::uint64_t index) {
    // With 1000 entries in 10 folders, --grouped puts entries 0 to 99 in dir0 and entry 100 in
    // dir1; otherwise entry 23 goes to dir3. The index in the file name keeps every path distinct
    // in both layouts.
    const std::uint64_t folder =
        options.Grouped ? index * options.Folders / options.Entries : index % options.Folders;
    return "dir" + std::to_string(folder) + "/file" + std::to_string(index) + ".bin";
}

// The size depends only on the options and the index, so the table pass and the data pass of
// MakeSynthetic get the same value without storing it. For sizes 1000 to 1009 the span is 10:
// entry 1 gets 1000 + 2654435761 mod 10 = 1001. With equal limits the span is 1 and the remainder
// always 0.
std::uint64_t SynthSize(const SynthOptions& options, std::uint64_t index) {
    const std::uint64_t span = options.MaxSize - options.MinSize + 1;
    return options.MinSize + (index * 2654435761u) % span;
}

// Recognisable contents: the entry's index stamped over a running byte pattern.
void FillData(std::string& data, std::uint64_t index, std::size_t size) {
    data.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps the low byte. For index 12 and size 4 the last two bytes are 14 * 31 =
        // 434, stored as 178, and 15 * 31 = 465, stored as 209; the first two are then overwritten
        // with "12".
        data[i] = static_cast<char>((index + i) * 31u);
    }
    const std::string stamp = std::to_string(index);
    // Both lengths are cut to the size, so the stamp never lengthens the data: entry 123 with size
    // 2 holds "12", and an empty entry stays empty.
    data.replace(0, std::min<std::size_t>(stamp.size(), size), stamp, 0,
                 std::min<std::size_t>(stamp.size(), size));
}

int MakeSynthetic(const SynthOptions& options) {
    // SynthName divides by the folder count, SynthSize needs MIN not above MAX or its span would
    // wrap, and the entry count must fit the header's 32-bit field. The test comes before the
    // archive is opened and truncated.
    if (options.Entries > 0x7FFFFFFF || options.Folders == 0 || options.MinSize > options.MaxSize) {
        throw UsageError("bad entry count, folder count or size range");
    }
    const HashLibrary library(HashLibrary::PathBesideProgram());
    std::ofstream archive = OpenOutput(options.ArchivePath);
    XpacHeader header;
    header.ThirdWord = 1;
    header.EntryCount = static_cast<std::uint32_t>(options.Entries);
    unsigned char record[kXpacHeaderSize];
    EncodeHeader(header, options.BigEndian, record);
    archive.write(reinterpret_cast<const char*>(record), kXpacHeaderSize);

    const std::uint64_t tableEnd = kXpacHeaderSize + options.Entries * kXpacEntrySize;
    if (options.DataAt != 0 && options.DataAt < tableEnd) {
        throw UsageError("--data-at lies inside the entry table");
    }
    const std::uint64_t dataStart = std::max(tableEnd, options.DataAt);
    std::uint64_t offset = dataStart;
    // The table is written in a first pass and the data in a second, so that no more than one
    // entry's data is in memory at a time. Both passes must take the entries in the same order
    // with the same sizes, or the offsets recorded here would point at the wrong data.
    for (std::uint64_t index = 0; index < options.Entries; ++index) {
        const std::uint64_t size = SynthSize(options, index);
        // Offsets and sizes are 32-bit; only the end of an entry may lie above 4 GiB.
        if (offset > 0xFFFFFFFFu || size > 0xFFFFFFFFu) {
            throw UsageError("the entries do not start below 4 GiB");
        }
        XpacEntry entry;
        entry.NameHash = library.Hash(HashedText(SynthName(options, index)));
        entry.DataOffset = static_cast<std::uint32_t>(offset);
        entry.DataSize = static_cast<std::uint32_t>(size);
        entry.ZSize = entry.DataSize;
        EncodeEntry(entry, options.BigEndian, record);
        archive.write(reinterpret_cast<const char*>(record), kXpacEntrySize);
        // Kept in 64 bits: the last entry may start just below 4 GiB and end above it, and the
        // check at the top of the loop then catches an entry that would follow it.
        offset += size;
    }
    // Without --data-at this is where the stream already stands. Otherwise it moves past the end
    // of the file, and the first data written there leaves the gap.
    archive.seekp(static_cast<std::streamoff>(dataStart));
    std::string data;
    for (std::uint64_t index = 0; index < options.Entries; ++index) {
        // Every size was checked against 32 bits with the table.
        FillData(data, index, static_cast<std::size_t>(SynthSize(options, index)));
        archive.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!options.TreePath.empty()) {
            // The tree uses the same SynthName as the hashes, so each file matches its archive
            // entry in path and contents.
            const auto path = std::filesystem::path(options.TreePath) / SynthName(options, index);
            std::filesystem::create_directories(path.parent_path());
            std::ofstream file = OpenOutput(path.string());
            file.write(data.data(), static_cast<std::streamsize>(data.size()));
            Finish(file, path.string());
        }
    }
    Finish(archive, options.ArchivePath);

    if (!options.NamesPath.empty()) {
        std::ofstream names = OpenOutput(options.NamesPath);
        for (std::uint64_t index = 0; index < options.Entries; ++index) {
            names << SynthName(options, index) << "\r\n";
        }
        // Entry paths all begin with "dir", so none of these lines names an entry; they only make
        // the list longer.
        for (std::uint64_t extra = 0; extra < options.ExtraNames; ++extra) {
            names << "extra/unused" << extra << ".dat\r\n";
        }
        Finish(names, options.NamesPath);
    }
    return 0;
}

int Synth(const std::vector<std::string>& args) {
    SynthOptions options;
    // args[0] is the command word itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the option's value, so the loop does not see that value as an argument of
        // its own. arg was bound before the move and still names the option in the error message.
        // The next argument is taken whatever it looks like, even if it begins with "--".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "--entries") {
            options.Entries = ParseNumber(value());
        } else if (arg == "--size") {
            const std::string& range = value();
            const std::size_t dash = range.find('-');
            // Without a dash, find returns npos and substr takes the whole text, so "512" sets
            // both limits to 512, while "100-200" is split into 100 and 200.
            options.MinSize = ParseNumber(range.substr(0, dash));
            options.MaxSize =
                dash == std::string::npos ? options.MinSize : ParseNumber(range.substr(dash + 1));
        } else if (arg == "--folders") {
            options.Folders = ParseNumber(value());
        } else if (arg == "--extra-names") {
            options.ExtraNames = ParseNumber(value());
        } else if (arg == "--data-at") {
            options.DataAt = ParseNumber(value());
        } else if (arg == "--grouped") {
            options.Grouped = true;
        } else if (arg == "--big-endian") {
            options.BigEndian = true;
        } else if (arg == "--names") {
            options.NamesPath = value();
        } else if (arg == "--tree") {
            options.TreePath = value();
        } else if (options.ArchivePath.empty() && !arg.starts_with("--")) {
            options.ArchivePath = arg;
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    if (options.ArchivePath.empty()) {
        throw UsageError("no archive named");
    }
    return MakeSynthetic(options);
}

// A real folder tree as an archive, for the recovery benchmark's game data.
int PackFolder(const std::string& folder, const std::string& outPath) {
    const HashLibrary library(HashLibrary::PathBesideProgram());
    std::vector<std::string> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders are walked but not stored themselves, so an empty folder leaves no trace in the
        // archive.
        if (item.is_regular_file()) {
            // The generic form has "/" between folders on each platform, so the same tree is
            // hashed from the same text everywhere.
            paths.push_back(std::filesystem::relative(item.path(), folder).generic_string());
        }
    }
    // The directory iterator gives no guaranteed order; sorting makes the archive depend on the
    // tree alone.
    std::sort(paths.begin(), paths.end());
    std::vector<BuiltEntry> entries;
    for (const std::string& path : paths) {
        std::ifstream in(std::filesystem::path(folder) / path, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has failbit set without eofbit, so it ends the run
        // instead of being packed as an empty entry.
        if (!in && !in.eof()) {
            throw std::runtime_error("cannot read " + path);
        }
        entries.push_back({library.Hash(HashedText(path)), std::move(data), 0, 0});
        // Set after the move from the stored string, since data no longer has a dependable size
        // once it has been moved from.
        entries.back().ZSize = static_cast<std::uint32_t>(entries.back().Data.size());
    }
    std::ofstream out = OpenOutput(outPath);
    out << BuildArchive(entries, false);
    Finish(out, outPath);
    return 0;
}

struct SeedEntry {
    std::string Path;
    std::string Data;
};

// Hashes the paths the way the other commands do, so the archive holds no names: a seed's entries
// can be named only through the list that goes with it.
std::string ArchiveOf(const HashLibrary& library, const std::vector<SeedEntry>& entries,
                      bool bigEndian) {
    std::vector<BuiltEntry> built;
    for (const auto& entry : entries) {
        built.push_back({library.Hash(HashedText(entry.Path)), entry.Data,
                         static_cast<std::uint32_t>(entry.Data.size()), 0});
    }
    return BuildArchive(built, bigEndian);
}

// The length goes last, low byte first, so a reader can find where the list begins by counting
// back from the end. A list of 300 bytes ends in 0x2C 0x01. Longer lists are cut at 65535, the
// most that two bytes can hold.
std::string UnpackSeed(const std::string& archive, const std::string& list) {
    const std::size_t length = std::min<std::size_t>(list.size(), 0xFFFF);
    return archive + list.substr(0, length) + static_cast<char>(length & 0xFF) +
           static_cast<char>(length >> 8);
}

void WriteSeed(const std::filesystem::path& folder, std::size_t index, const std::string& bytes) {
    const std::string path = (folder / ("seed-" + std::to_string(index))).string();
    std::ofstream out = OpenOutput(path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Finish(out, path);
}

std::vector<std::string> UnpackSeeds() {
    const HashLibrary library(HashLibrary::PathBesideProgram());
    // Ordinary entries with the cases a lookup has to handle: both kinds of separator, a path
    // missing from the list below, an entry without data, and one path used twice, which gives two
    // records with the same hash.
    const std::vector<SeedEntry> plain{{"data/menu.xml", "<menu/>"},   {"data/cars/a.bin", "car a"},
                                       {"data\\cars\\b.bin", "car b"}, {"top.txt", "top"},
                                       {"not/in/the/list", "unknown"}, {"empty.bin", ""},
                                       {"top.txt", "second top"}};
    // Mixes the line breaks CR LF, LF and CR within one list.
    const std::string plainList = "data/menu.xml\r\ndata/cars/a.bin\ndata\\cars\\b.bin\rtop.txt\n"
                                  "empty.bin\n";
    // Paths that climb out of the output folder, are rooted, empty or overlong, name a device or a
    // folder, or need one name as both file and folder. The literal with odd bytes is split
    // because "\x01b" would be read as one longer hex escape.
    const std::vector<SeedEntry> hostile{{"../evil.txt", "up"},
                                         {"a/../../x", "up twice"},
                                         {"/abs", "rooted"},
                                         {"", "empty name"},
                                         {"dir/", "folder name"},
                                         {std::string(300, 'n'), "long part"},
                                         {"con/x", "device folder"},
                                         {"a\x01"
                                          "b\xFF",
                                          "odd bytes"},
                                         {"file", "a file"},
                                         {"file/below", "below a file"}};
    // One line for each entry in the same order, the empty path giving an empty line; the archive
    // built by line number below relies on that.
    std::string hostileList;
    for (const auto& entry : hostile) {
        hostileList += entry.Path + "\n";
    }
    std::vector<std::string> seeds;
    // Gives seeds 0 to 3: plain and hostile with little-endian records, then both again with
    // big-endian ones.
    for (const bool bigEndian : {false, true}) {
        seeds.push_back(UnpackSeed(ArchiveOf(library, plain, bigEndian), plainList));
        seeds.push_back(UnpackSeed(ArchiveOf(library, hostile, bigEndian), hostileList));
    }
    // Hashes 0 to n-1 stand for lines 0 to n-1 in the unpack fuzzer.
    std::vector<BuiltEntry> byLine;
    for (std::size_t line = 0; line < hostile.size(); ++line) {
        // ZSize stays 0 here although the data is not empty, unlike in the archives from
        // ArchiveOf.
        byLine.push_back({static_cast<PathHash>(line), hostile[line].Data, 0, 0});
    }
    seeds.push_back(UnpackSeed(BuildArchive(byLine, false), hostileList));
    const std::string sample = ArchiveOf(library, plain, false);
    // Cut inside the table and inside the data; a rejected header; no entries.
    seeds.push_back(
        UnpackSeed(sample.substr(0, kXpacHeaderSize + 2 * kXpacEntrySize + 7), plainList));
    // The last entry's data is "second top", so the cut leaves "second " while its record still
    // claims ten bytes.
    seeds.push_back(UnpackSeed(sample.substr(0, sample.size() - 3), plainList));
    std::string rejected = sample;
    // The length is passed because the literal contains zero bytes and would otherwise end at the
    // first one.
    rejected.replace(0, 8, "\x01\0\0\0\x01\0\0\0", 8);
    seeds.push_back(UnpackSeed(rejected, plainList));
    seeds.push_back(UnpackSeed(std::string(kXpacHeaderSize, '\0'), ""));
    // A count far beyond what the file holds.
    std::string huge = sample.substr(0, kXpacHeaderSize + kXpacEntrySize);
    // The four bytes overwrite the count, which in this little-endian archive then reads
    // 0x7FFFFFFF with a single record behind it.
    huge.replace(12, 4, "\xFF\xFF\xFF\x7F", 4);
    seeds.push_back(UnpackSeed(huge, plainList));
    return seeds;
}

// Covers mixed and repeated line breaks, a zero byte inside a line, blanks at line ends, paths and
// device names that cannot be used as they stand, bytes that are not UTF-8, and a list of nothing
// but breaks. The string with the zero byte is given its length, 18, or it would stop after
// "before".
std::vector<std::string> NameSeeds() {
    return {"data/menu.xml\r\ndata/cars/a.bin\r\ntop.txt",
            "one\ntwo\rthree\n\rfour\r\n\r\n",
            std::string("before\0after\nnever", 18),
            " spaced \t\n\n\nlast line without a break",
            "../evil\na/../../x\n..\\x\n/abs\n\ndir/\nC:x\nC:\\x\n\\\\server\\share\\x\n"
            "\\\\?\\C:\\x\nCON\nnul.txt\ncom1/x\nLpT9.log\ntrailing.\ntrailing \n<>:\"|?*\n",
            "a\x01\x1F\x7F\nbad utf-8 \xC3\x28 \xFF\xFE\n" + std::string(300, 'x') + "\n",
            std::string(64, '\n')};
}

int MakeSeeds(const std::string& kind, const std::string& folder) {
    std::vector<std::string> seeds;
    if (kind == "unpack") {
        seeds = UnpackSeeds();
    } else if (kind == "names") {
        seeds = NameSeeds();
    } else {
        throw UsageError("seeds are unpack or names, not " + kind);
    }
    // Reached only for a known kind, so a mistyped one creates no folder. Seeds with the same
    // number are overwritten, while other files in the folder stay.
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        WriteSeed(folder, i, seeds[i]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // The fixed commands need their exact argument count; with any other number they fall
        // through to the usage text.
        if (args.size() == 3 && args[0] == "demo") {
            return MakeDemo(args[1], args[2]);
        }
        if (args.size() == 3 && args[0] == "seeds") {
            return MakeSeeds(args[1], args[2]);
        }
        if (args.size() == 3 && args[0] == "pack") {
            return PackFolder(args[1], args[2]);
        }
        if (!args.empty() && args[0] == "synth") {
            return Synth(args);
        }
        std::cerr << kUsage;
        return 2;
    } catch (const UsageError& error) {
        std::cerr << "xpacgen: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "xpacgen: " << error.what() << "\n";
        return 1;
    }
}
