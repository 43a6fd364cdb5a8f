#include "platform/FileErrors.h"
#include "platform/NewFile.h"
#include "platform/OutputFolder.h"
#include "platform/TemporaryNameRegistry.h"
#include "support/CoreFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace gritwheel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// What holds the name when the new file is committed so that it can be taken back.
enum class Holder { OlderFile, Link, Folder, Nothing, SwapRefused };
// What becomes of the entry afterwards: it stays, it is taken back, or it is taken back after
// someone else put a file of their own under the name.
enum class Then { Stays, TakenBack, TakenBackAfterTheNameChanged };

struct UndoableCase {
    const char* Label;
    Holder holder;
    Then then;
    // What the commit gave, then what the folder holds: each name with its content, a link with
    // where it points, a folder with "/", a hidden name as "(hidden)".
    std::string Expected;
};

void PrintTo(const UndoableCase& c, std::ostream* out) {
    *out << c.Label;
}

#ifdef _WIN32
// No swap of two names: an older file is only ever replaced for good. A folder in the way is
// refused as soon as the new file is made.
const std::string kOlderKept = "final only; out.bin=older";
const std::string kOlderStays = "final only; out.bin=new";
const std::string kOlderAfterChange = "final only; out.bin=user's";
const std::string kFolderRefused = "refused; out.bin/";
const std::string kFolderStays = kFolderRefused;
const std::string kFolderAfterChange = kFolderRefused;
#else
const std::string kOlderKept = "undoable, older kept; out.bin=older";
const std::string kOlderStays = "undoable, older kept; out.bin=new";
const std::string kOlderAfterChange = "undoable, older kept; (hidden)=older; out.bin=user's";
const std::string kFolderRefused = "final only; out.bin/";
const std::string kFolderStays = "final only refused; out.bin/";
const std::string kFolderAfterChange = "final only; out.bin=user's";
#endif

const UndoableCase kCases[] = {
    {"OlderFileStays", Holder::OlderFile, Then::Stays, kOlderStays},
    {"OlderFileTakenBack", Holder::OlderFile, Then::TakenBack, kOlderKept},
    {"OlderFileTakenBackAfterTheNameChanged", Holder::OlderFile, Then::TakenBackAfterTheNameChanged,
     kOlderAfterChange},
#ifndef _WIN32
    // The link is judged by itself, never followed: its target stays as it was.
    {"LinkStays", Holder::Link, Then::Stays, "final only; out.bin=new; target=target"},
    {"LinkTakenBack", Holder::Link, Then::TakenBack,
     "final only; out.bin->../target.txt; target=target"},
    {"LinkTakenBackAfterTheNameChanged", Holder::Link, Then::TakenBackAfterTheNameChanged,
     "final only; out.bin=user's; target=target"},
#endif
    {"FolderStays", Holder::Folder, Then::Stays, kFolderStays},
    {"FolderTakenBack", Holder::Folder, Then::TakenBack, kFolderRefused},
    {"FolderTakenBackAfterTheNameChanged", Holder::Folder, Then::TakenBackAfterTheNameChanged,
     kFolderAfterChange},
    {"NothingStays", Holder::Nothing, Then::Stays, "undoable; out.bin=new"},
    {"NothingTakenBack", Holder::Nothing, Then::TakenBack, "undoable;"},
    {"NothingTakenBackAfterTheNameChanged", Holder::Nothing, Then::TakenBackAfterTheNameChanged,
     "undoable; out.bin=user's"},
    // The stop-signal clean-up has no room to know the older file under a hidden name.
    {"SwapRefusedStays", Holder::SwapRefused, Then::Stays, "final only; out.bin=new"},
    {"SwapRefusedTakenBack", Holder::SwapRefused, Then::TakenBack, "final only; out.bin=older"},
    {"SwapRefusedTakenBackAfterTheNameChanged", Holder::SwapRefused,
     Then::TakenBackAfterTheNameChanged, "final only; out.bin=user's"},
};

std::string Listing(const fs::path& folder) {
    std::string text;
    for (const std::string& name : testing::NamesIn(folder)) {
        const fs::path path = folder / name;
        const bool hidden = name.starts_with(".xpac-") && name.ends_with(".tmp");
        text += " " + (hidden ? std::string("(hidden)") : name);
        if (fs::is_symlink(path)) {
            text += "->" + fs::read_symlink(path).string();
        } else if (fs::is_directory(path)) {
            text += "/";
        } else {
            text += "=" + ReadFile(path);
        }
        text += ";";
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

// Someone else's file under the name, in place of whatever held it: made beside it first, so
// that it cannot get the number of a file removed from the name.
void ChangeTheName(const fs::path& path) {
    const fs::path made = path.string() + ".user";
    WriteFile(made.string(), "user's");
    if (fs::is_directory(fs::symlink_status(path))) {
        fs::remove(path);
    }
    fs::rename(made, path);
}

class UndoableCommitTest : public ::testing::TestWithParam<std::tuple<UndoableCase, NewFileWay>> {
protected:
    void TearDown() override { ChooseDefaultNewFileWay(); }
};

TEST_P(UndoableCommitTest, LeavesTheNameAsTheHolderAndWhatFollowsWant) {
    const UndoableCase& c = std::get<0>(GetParam());
    ChooseNewFileWay(std::get<1>(GetParam()));
    const TempFolder folder;
    fs::create_directory(folder.Path() / "out");
    const fs::path path = folder.Path() / "out" / "out.bin";
    switch (c.holder) {
    case Holder::OlderFile:
    case Holder::SwapRefused:
        WriteFile(path.string(), "older");
        break;
    case Holder::Link:
        WriteFile(folder / "target.txt", "target");
        fs::create_symlink("../target.txt", path);
        break;
    case Holder::Folder:
        fs::create_directory(path);
        break;
    case Holder::Nothing:
        break;
    }
    // The rest of the room is taken, as other runs of the program would take it.
    std::vector<RegisteredTemporaryName> taken;
    if (c.holder == Holder::SwapRefused) {
        taken.resize(kRoomForKeptAsideNames);
        for (RegisteredTemporaryName& name : taken) {
            ASSERT_TRUE(name.Register(-1, ".xpac-taken.tmp", NameUse::KeptAside));
        }
    }
    const OutputFolder output = OutputFolder::AtPath(folder / "out", path.string());
    std::string text;
    try {
        NewFile file(output, "out.bin", path.string());
        file.Write("new", 3);
        std::optional<OlderFile> older = file.CommitKeepingOlder();
        text = !older ? "final only" : older->Kept() ? "undoable, older kept" : "undoable";
        if (c.then == Then::TakenBackAfterTheNameChanged) {
            ChangeTheName(path);
        }
        if (older) {
            if (c.then == Then::Stays) {
                older->Drop(output);
            } else {
                older->PutBack(output);
            }
        } else if (c.then == Then::Stays) {
            file.Commit();
        }
    } catch (const CannotCreateFile& error) {
        EXPECT_EQ(error.what(), "Cannot create file \"" + path.string() + "\". " +
                                    SystemReason(testing::kIsAFolder));
        text += text.empty() ? "refused" : " refused";
    }
    text += ";" + Listing(folder.Path() / "out");
    if (c.holder == Holder::Link) {
        text += "; target=" + ReadFile(folder.Path() / "target.txt");
    }
    EXPECT_EQ(text, c.Expected);
}

#ifdef _WIN32
const NewFileWay kWays[] = {NewFileWay::UnderTemporaryName};
#else
const NewFileWay kWays[] = {NewFileWay::Unnamed, NewFileWay::UnderTemporaryName};
#endif

INSTANTIATE_TEST_SUITE_P(HoldersAndWays, UndoableCommitTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::ValuesIn(kWays)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).Label) +
                                    (std::get<1>(test.param) == NewFileWay::Unnamed
                                         ? "StartingUnnamed"
                                         : "StartingUnderATemporaryName");
                         });

} // namespace
} // namespace gritwheel
