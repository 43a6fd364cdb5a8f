// Arbitrary bytes as an archive, unpacked by the real loop into a scratch folder with a name
// base made from the input's tail. Every outcome but a FileError is a finding, and so is a
// file outside the output folder or one that holds bytes no entry of its name gave it.
#include "FuzzInput.h"
#include "hashlib/HashLibrary.h"
#include "namebase/LineSplitter.h"
#include "platform/FileErrors.h"
#include "xpac/OutputNames.h"
#include "xpac/UnpackRun.h"
#include "xpac/XpacRecords.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using namespace gritwheel;
namespace fs = std::filesystem;

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// A file that cannot be opened reads as empty.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const HashRoutine& Hash() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    static const HashRoutine routine = [](const std::string& text) { return library.Hash(text); };
    return routine;
}

const fs::path& Scratch() {
    static const fs::path folder = [] {
        // mkdtemp() writes the final name over the X's in this string, so the buffer must be
        // writable and the path is made from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "gritwheel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            Finding("no scratch folder");
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Scratch(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

// Remembers, per output path, every byte range an entry of that path could have left there.
class ExpectingSink : public UnpackSink {
public:
    ExpectingSink(std::string outRoot, std::string_view archive)
        : outRoot_(std::move(outRoot)), archive_(archive) {}

    void EntryStarting(const EntryReport& report) override {
        // Normalized just as the final walk normalizes the paths it finds, since Allows() compares
        // them as text.
        const std::string path =
            fs::path(outRoot_ + EntryPath(report.Name)).lexically_normal().string();
        const std::uint64_t offset = report.Entry.DataOffset;
        const std::uint64_t size = report.Entry.DataSize;
        // An empty entry allows an empty file whatever its offset says. One whose range passes the
        // end of the archive allows nothing, so a file at its path must match another entry of
        // that name.
        if (size == 0) {
            allowed_.emplace(path, std::string());
        } else if (offset + size <= archive_.size()) {
            allowed_.emplace(path, std::string(archive_.substr(offset, size)));
        }
        // Indexes must run 1, 2, 3 without a gap, and none may pass the count.
        if (report.Index != ++index_ || report.Count == 0 || report.Index > report.Count) {
            Finding("entry counter out of step");
        }
    }
    void BytesDone(std::uint64_t, std::uint64_t) override {}
    void EntryDone(const EntryReport&) override {}
    void RunEnded(RunOutcome outcome) override {
        ++ended_;
        outcome_ = outcome;
    }

    // The whole content must equal one entry's bytes, so a file cut short fails unless another
    // entry of that path has just those bytes.
    bool Allows(const std::string& path, const std::string& bytes) const {
        const auto [first, last] = allowed_.equal_range(path);
        for (auto it = first; it != last; ++it) {
            if (it->second == bytes) {
                return true;
            }
        }
        return false;
    }
    int Ended() const { return ended_; }
    RunOutcome Outcome() const { return outcome_; }

private:
    std::string outRoot_;
    // A view of the caller's bytes, which must outlive the sink.
    std::string_view archive_;
    // A multimap because several entries may share a path, and the bytes of any of them are
    // accepted there.
    std::multimap<std::string, std::string> allowed_;
    std::uint32_t index_ = 0;
    int ended_ = 0;
    RunOutcome outcome_ = RunOutcome::Completed;
};

// A record whose hash is a small number n names line n of the list instead, so that the
// fuzzer reaches the name rules with names of its own making; it cannot invert the hash.
std::string WithListedHashes(std::string_view archive, const NameList& lines) {
    std::string bytes(archive);
    if (bytes.size() < kXpacHeaderSize || lines.empty()) {
        return bytes;
    }
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    const bool bigEndian = ChooseByteOrder(DecodeHeader(raw), bytes.size()).BigEndian;
    // Goes by the length of the bytes, not by an entry count, so data after the table may be
    // rewritten too. The sink is given the rewritten bytes, so its expectations stay in step.
    for (std::size_t at = kXpacHeaderSize; at + kXpacEntrySize <= bytes.size();
         at += kXpacEntrySize) {
        XpacEntry entry = DecodeEntry(raw + at, bigEndian);
        // With three lines, hashes 0, 1 and 2 become the hashes of those lines and 3 stays as it
        // is.
        if (entry.NameHash < lines.size()) {
            entry.NameHash = Hash()(HashedText(lines[entry.NameHash]));
            EncodeEntry(entry, bigEndian, raw + at);
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::UnpackInput split = fuzzing::SplitUnpackInput(data, size);
    const fs::path archive = Scratch() / "in.xpac";
    const fs::path outRoot = Scratch() / "in";
    // Files left by the previous input would otherwise count as foreign in the walk below.
    fs::remove_all(outRoot);
    NameBase base;
    base.Lines = SplitLinesInPlace(std::string(split.NameList));
    base.Keys = BuildHashKeys(base.Lines, Hash(), [] {});
    const std::string bytes = WithListedHashes(split.Archive, base.Lines);
    {
        // The enclosing block closes the stream, so the archive is flushed before the unpacker
        // opens it.
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    ExpectingSink sink(OutRoot(archive.string()), bytes);
    bool failed = false;
    try {
        UnpackArchive(archive.string(), base, sink);
    } catch (const FileError&) {
        failed = true;
    }
    // The end must be reported once even when UnpackArchive() throws, and as Failed exactly when
    // it throws.
    if (sink.Ended() != 1 || (sink.Outcome() == RunOutcome::Failed) != failed) {
        Finding("a run that failed not reported as failed, or reported twice");
    }
    for (const auto& item : fs::directory_iterator(Scratch())) {
        if (item.path() != archive && item.path() != outRoot) {
            Finding("written outside the output folder: " + item.path().string());
        }
    }
    if (ReadWhole(archive) != bytes) {
        Finding("the archive changed");
    }
    // The iterator would throw on a missing folder, so a run that made none skips the walk.
    if (fs::is_directory(outRoot)) {
        for (const auto& item : fs::recursive_directory_iterator(outRoot)) {
            // The link test is needed because is_directory() and is_regular_file() follow links.
            if (item.is_symlink() || (!item.is_directory() && !item.is_regular_file())) {
                Finding("not a file or folder: " + item.path().string());
            }
            // Checked after a failed run as well, so a half-written file left behind is a finding.
            if (item.is_regular_file() &&
                !sink.Allows(item.path().lexically_normal().string(), ReadWhole(item.path()))) {
                Finding("incomplete or foreign file: " + item.path().string());
            }
        }
    }
    return 0;
}
