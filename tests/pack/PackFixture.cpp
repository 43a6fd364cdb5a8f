#include "PackFixture.h"

#include "platform/FileErrors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace gritwheel::testing {

// Works on a copy of the header, so filling in the count leaves the caller's layout alone. With
// `CountGiven` the header's own count is kept, even when it disagrees with the records.
std::vector<std::pair<std::uint64_t, std::string>> PiecesOf(const ArchiveLayout& layout) {
    XpacHeader header = layout.Header;
    std::vector<XpacEntry> records;
    for (const PlacedEntry& entry : layout.Entries) {
        records.push_back(entry.Record);
    }
    if (!layout.CountGiven) {
        header.EntryCount = static_cast<std::uint32_t>(records.size());
    }
    std::vector<std::pair<std::uint64_t, std::string>> pieces{
        {0, RawArchive(header, records, layout.BigEndian)}};
    for (const PlacedEntry& entry : layout.Entries) {
        // A range without data adds no piece, and so does not lengthen the file either; that is
        // how an entry can point outside it.
        if (!entry.Data.empty()) {
            pieces.emplace_back(entry.Record.DataOffset, entry.Data);
        }
    }
    return pieces;
}

// The larger of the wanted size and the end of the furthest piece. Offsets are widened to 64 bits
// first, so data at 0xFFFFFFF0 with 32 bytes ends at 4294967312 and does not wrap.
std::uint64_t SizeOf(const ArchiveLayout& layout) {
    std::uint64_t size = layout.Size;
    for (const auto& [offset, bytes] : PiecesOf(layout)) {
        size = std::max<std::uint64_t>(size, offset + bytes.size());
    }
    return size;
}

void WriteLayout(const std::string& path, const ArchiveLayout& layout) {
    const std::uint64_t size = SizeOf(layout);
    if (layout.Filler == '\0') {
        WriteSparseFile(path, size, PiecesOf(layout));
        return;
    }
    // A filler other than zero has to be stored, so the whole file is built in memory; this path
    // suits small layouts only. Pieces replace as many bytes as they have, which keeps the length,
    // and a later piece wins where two overlap.
    std::string bytes(static_cast<std::size_t>(size), layout.Filler);
    for (const auto& [offset, piece] : PiecesOf(layout)) {
        bytes.replace(static_cast<std::size_t>(offset), piece.size(), piece);
    }
    WriteFile(path, bytes);
}

namespace {
using Extents = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

#ifdef _WIN32
// The file's holes are not asked for here: every byte is read.
Extents DataExtents(const std::string&, std::uint64_t size) {
    return {{0, size}};
}
#else
struct OpenFile {
    explicit OpenFile(const std::string& path) : Descriptor(::open(path.c_str(), O_RDONLY)) {}
    ~OpenFile() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }
    int Descriptor;
};

// Where a file holds data, as ranges; the rest reads as zeros without being stored.
Extents DataExtents(const std::string& path, std::uint64_t size) {
    const OpenFile file(path);
    if (file.Descriptor < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    Extents extents;
    off_t at = 0;
    while (static_cast<std::uint64_t>(at) < size) {
        const off_t data = ::lseek(file.Descriptor, at, SEEK_DATA);
        if (data < 0) {
            break;
        }
        off_t hole = ::lseek(file.Descriptor, data, SEEK_HOLE);
        if (hole < 0) {
            hole = static_cast<off_t>(size);
        }
        extents.emplace_back(data, hole);
        at = hole;
    }
    return extents;
}
#endif

std::string ReadAt(std::ifstream& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!file || static_cast<std::size_t>(file.gcount()) != size) {
        throw std::runtime_error("cannot read back a file");
    }
    return bytes;
}
} // namespace

::testing::AssertionResult SameFileBytes(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) {
        return ::testing::AssertionFailure() << "cannot read " << a << " or " << b;
    }
    const std::uint64_t size = std::filesystem::file_size(a);
    if (std::filesystem::file_size(b) != size) {
        return ::testing::AssertionFailure()
               << "the sizes differ: " << size << " and " << std::filesystem::file_size(b);
    }
    // Every byte is compared; where neither file stores data, both read as zeros.
    Extents extents = DataExtents(a, size);
    const Extents more = DataExtents(b, size);
    extents.insert(extents.end(), more.begin(), more.end());
    std::sort(extents.begin(), extents.end());
    constexpr std::uint64_t kBlock = 1 << 20;
    std::uint64_t compared = 0;
    for (const auto& [start, end] : extents) {
        for (std::uint64_t at = std::max(start, compared); at < end; at += kBlock) {
            const auto count = static_cast<std::size_t>(std::min(kBlock, end - at));
            const std::string one = ReadAt(first, at, count);
            const std::string two = ReadAt(second, at, count);
            const auto differ = std::mismatch(one.begin(), one.end(), two.begin());
            if (differ.first != one.end()) {
                return ::testing::AssertionFailure()
                       << "byte " << at + static_cast<std::uint64_t>(differ.first - one.begin())
                       << " differs";
            }
        }
        compared = std::max(compared, end);
    }
    return ::testing::AssertionSuccess();
}

std::string UnpackBelow(const std::string& archive, const std::string& folder, const NameBase& base,
                        bool typedUnknowns) {
    std::filesystem::create_directories(folder);
    RecordingSink sink;
    UnpackOptions options;
    options.TypedUnknowns = typedUnknowns;
    if (UnpackArchiveInto(archive, folder, base, sink, options) != RunOutcome::Completed) {
        throw std::runtime_error("unpack did not complete");
    }
    const std::string name = std::filesystem::path(archive).stem().string();
    return (std::filesystem::path(folder) / name).string();
}

PackSummary Pack(const std::string& original, const std::string& tree, const std::string& newPath,
                 const NameBase& base, bool add, bool compact) {
    QuietProgress progress;
    // The fields are filled by position, so the order of the two paths and the two flags matters:
    // a swap would still compile. Exceptions pass through to the caller, which the refusal tests
    // rely on.
    return PackArchive({original, tree, newPath, add, compact}, base, LibraryHash(), progress);
}

} // namespace gritwheel::testing
