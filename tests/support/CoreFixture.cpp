/*
 * Gives the core tests one shared hash library and builds name bases, list texts and saved ranges
 * around it. Keys made by NameBaseOf and hashes from PathHashOf come from the same routine, so
 * they can be matched. Failures become plain values that a test can compare: text from
 * UnpackError, a ChildResult from RunWithFileSizeLimit.
 */
#include "support/CoreFixture.h"

#include "hashlib/HashLibrary.h"
#include "namebase/LineSplitter.h"
#include "platform/FileErrors.h"
#include "platform/NewFile.h"

namespace gritwheel::testing {

namespace {
// Built on the first call and kept until the program ends.
const HashLibrary& Library() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    return library;
}
} // namespace

const HashRoutine& LibraryHash() {
    static const HashRoutine routine = [](const std::string& text) { return Library().Hash(text); };
    return routine;
}

RawHashRoutine LibraryRoutine() {
    return Library().Routine();
}

PathHash PathHashOf(const std::string& path) {
    return LibraryHash()(HashedText(path));
}

// The lines "a" and "b" give "a\nb\n"; an empty list gives an empty text.
std::string ListText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

NameBase NameBaseOf(const std::vector<std::string>& lines) {
    NameBase base;
    base.Lines = NameList(lines);
    // The keys are computed from `base.Lines`, so the lines must be in place first.
    base.Keys = BuildHashKeys(base.Lines, LibraryHash(), [] {});
    return base;
}

NameList SplitLines(std::string_view text) {
    return SplitLinesInPlace(std::string(text));
}

// Only a FileError becomes text; another exception passes through to the test.
std::string UnpackError(const std::string& archive, const NameBase& base, UnpackSink& sink,
                        const UnpackOptions& options) {
    try {
        UnpackArchive(archive, base, sink, options);
        return "none";
    } catch (const FileError& error) {
        return error.what();
    }
}

void RecordingSink::EntryStarting(const EntryReport& report) {
    rows.push_back({report.Index, report.Count, report.Name, report.Known, report.Entry});
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size) {
    ReadWindow window;
    SaveEntryRange(outPath, archive, offset, size, window);
}

void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window) {
    NewFile file(outPath);
    // An entry of size 0 copies nothing, but its file is still created and committed.
    if (size != 0) {
        CopyRange(archive, offset, size, file, window);
    }
    file.Commit();
}

#ifndef _WIN32
ChildResult RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& work) {
    // Only text crosses back from the child, so each outcome gets its own wording here and is
    // matched to a ChildResult below.
    const ChildReport report = RunInChild([&] {
        LimitFileSize(limit);
        try {
            work();
        } catch (const StreamWriteError&) {
            return std::string("stream write failed");
        } catch (const FileError& error) {
            return std::string("file error: ") + error.what();
        }
        return std::string("completed");
    });
    if (report.Returned && report.Text == "completed") {
        return ChildResult::Completed;
    }
    if (report.Returned && report.Text == "stream write failed") {
        return ChildResult::StreamWriteFailed;
    }
    // An exception not caught above, or a signal, leaves Returned false and so ends as
    // OtherFailure.
    return report.Returned && report.Text.starts_with("file error: ") ? ChildResult::OtherFileError
                                                                      : ChildResult::OtherFailure;
}
#endif

} // namespace gritwheel::testing
