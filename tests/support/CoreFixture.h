#pragma once

#include "namebase/NameBase.h"
#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/PathHash.h"
#include "platform/RangeCopy.h"
#include "support/ExpectError.h"
#include "support/FileContents.h"
#include "support/RawArchive.h"
#include "support/Sanitizers.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"
#include "tools/ArchiveBuilder.h"
#include "xpac/UnpackRun.h"

#ifndef _WIN32
#include "support/ChildProcess.h"
#endif

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace gritwheel::testing {

// What the system reports for the failures the tests provoke: Windows its own codes, which
// the errors carry as they come.
#ifdef _WIN32
inline const std::error_code kNoSuchFile = WindowsError(2);   // ERROR_FILE_NOT_FOUND
inline const std::error_code kNoSuchFolder = WindowsError(3); // ERROR_PATH_NOT_FOUND
inline const std::error_code kIsAFolder = WindowsError(5);    // ERROR_ACCESS_DENIED
#else
inline const std::error_code kNoSuchFile =
    std::make_error_code(std::errc::no_such_file_or_directory);
inline const std::error_code kNoSuchFolder = kNoSuchFile;
inline const std::error_code kIsAFolder = std::make_error_code(std::errc::is_a_directory);
#endif

// The stand-in routine, bound from the built library as the programs bind it.
const HashRoutine& LibraryHash();
// The same routine as the library exports it, as discovery calls it.
RawHashRoutine LibraryRoutine();
// The hash an archive stores for a path: the routine's result for ".\" + path.
PathHash PathHashOf(const std::string& path);

// The list's lines of `text`, split as a list file's bytes are.
NameList SplitLines(std::string_view text);

// Lines joined with LF, the last one ending the file.
std::string ListText(const std::vector<std::string>& lines);
NameBase NameBaseOf(const std::vector<std::string>& lines);

struct Row {
    std::uint32_t Index = 0;
    std::uint32_t Count = 0;
    std::string Name;
    bool Known = false;
    XpacEntry Entry;
};

// Records what a run shows.
class RecordingSink : public UnpackSink {
public:
    void EntryStarting(const EntryReport& report) override;
    void BytesDone(std::uint64_t done, std::uint64_t total) override {
        bytesDone.emplace_back(done, total);
    }
    void EntryDone(const EntryReport& report) override { entriesDone.push_back(report.Index); }
    void RunEnded(RunOutcome outcome) override { ended.push_back(outcome); }

    std::vector<Row> rows;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bytesDone;
    std::vector<std::uint32_t> entriesDone;
    std::vector<RunOutcome> ended;
};

// Unpacks `archive` as the run does and tells how it ended: "none", or its file error's text.
std::string UnpackError(const std::string& archive, const NameBase& base, UnpackSink& sink,
                        const UnpackOptions& options = {});

// An entry's range saved into a new file named by its path, through a window of its own or the
// one given, as the run saves it into an open folder.
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size);
void SaveEntryRange(const std::string& outPath, const InputFile& archive, std::uint64_t offset,
                    std::uint64_t size, ReadWindow& window);

#ifndef _WIN32
enum class ChildResult { Completed, StreamWriteFailed, OtherFileError, OtherFailure };

// Runs `work` in a child process whose files may not grow beyond `limit` bytes, so that a
// write fails as on a full disk.
ChildResult RunWithFileSizeLimit(std::uint64_t limit, const std::function<void()>& work);
#endif

} // namespace gritwheel::testing
