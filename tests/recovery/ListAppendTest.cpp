// New names at the end of the list, every old byte kept.
#include "recovery/ListAppend.h"

#include "platform/FileErrors.h"
#include "recovery/ListMerge.h"
#include "support/CoreFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#ifndef _WIN32
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace gritwheel {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Checks that new names go to the end of a list file without changing an old byte, and which names
// are chosen for it. AppendLinesToList puts a grown file in the list's place by rename, so much of
// this is about what a rename could lose: permissions, owner, symbolic and hard links, and lines
// added by another run. Lists it cannot extend are refused with an exception and stay as they
// were. ChooseNamesToAppend is tested on its own, with names in memory and no file.
struct AppendCase {
    const char* Label;
    std::string Old;
    std::string Expected;
};

void PrintTo(const AppendCase& row, std::ostream* out) {
    *out << row.Label;
}

class AppendLinesTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendLinesTest, KeepsEveryOldByteAndEndsNewLinesAsTheFileDoes) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, GetParam().Old);
    AppendLinesToList(list, {"new/a.dds", "new/b.dds"});
    EXPECT_EQ(ReadFile(list), GetParam().Expected) << GetParam().Label;
    // The folder holds nothing but the list afterwards, so no temporary file is left behind.
    EXPECT_EQ(testing::NamesIn(folder.Path()), (std::vector<std::string>{"names.list"}));
}

// New lines end as the old ones do, with LF for an empty file. A last line without a break gets
// one first: " b.txt " is followed by CR LF and then new/a.dds, its spaces untouched.
INSTANTIATE_TEST_SUITE_P(
    Lists, AppendLinesTest,
    ::testing::Values(AppendCase{"lf", "a.txt\nb.txt\n", "a.txt\nb.txt\nnew/a.dds\nnew/b.dds\n"},
                      AppendCase{"crlf without a last break", "a.txt\r\n b.txt ",
                                 "a.txt\r\n b.txt \r\nnew/a.dds\r\nnew/b.dds\r\n"},
                      AppendCase{"cr", "a.txt\rb.txt\r", "a.txt\rb.txt\rnew/a.dds\rnew/b.dds\r"},
                      AppendCase{"empty lines kept", "\n\nx\n\n",
                                 "\n\nx\n\nnew/a.dds\nnew/b.dds\n"},
                      AppendCase{"empty file", "", "new/a.dds\nnew/b.dds\n"},
                      AppendCase{"bytes that are not utf-8", "caf\xE9.txt\n",
                                 "caf\xE9.txt\nnew/a.dds\nnew/b.dds\n"}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(AppendLinesTest, AListWithANulIsLeftAsItWas) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    // The length of 14 keeps the NUL and the text behind it, which a plain literal would cut off.
    const std::string old("a.txt\n\0hidden\n", 14);
    WriteFile(list, old);
    EXPECT_THROW(AppendLinesToList(list, {"new/a.dds"}), ListNotAppendable);
    EXPECT_EQ(ReadFile(list), old);
}

TEST(AppendLinesTest, AMissingListIsAnOpenErrorAndNothingIsMade) {
    TempFolder folder;
    // Opening must not create the file, or a mistyped path would leave a new list behind.
    EXPECT_THROW(AppendLinesToList(folder / "none.list", {"new/a.dds"}), CannotOpenFile);
    EXPECT_TRUE(testing::NamesIn(folder.Path()).empty());
}

TEST(AppendLinesTest, NothingToAddLeavesTheFileUntouched) {
    TempFolder folder;
    // The list is missing, as in the test above, yet nothing is thrown: without names to add, the
    // missing file is no error.
    EXPECT_NO_THROW(AppendLinesToList(folder / "none.list", {}));
    EXPECT_TRUE(testing::NamesIn(folder.Path()).empty());
}

#ifndef _WIN32
TEST(AppendLinesTest, TheNewListKeepsTheOldOnesPermissions) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "a.txt\n");
    // This mode is 0640. A file newly made for the rename would have the default mode, so the old
    // one has to be carried over.
    std::filesystem::permissions(list, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    AppendLinesToList(list, {"new/a.dds"});
    EXPECT_EQ(std::filesystem::status(list).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    EXPECT_EQ(ReadFile(list), "a.txt\nnew/a.dds\n");
}

TEST(AppendLinesTest, AListReachedThroughALinkGrowsWhereItLies) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    const std::string list = folder / "real/names.list";
    WriteFile(list, "a.txt\n");
    const std::string link = folder / "names.list";
    // A relative target is resolved from the link's own folder, not from the working directory.
    std::filesystem::create_symlink("real/names.list", link);
    // A rename onto the link's path would replace the link by a plain file, so the append has to
    // work on the file it points to.
    AppendLinesToList(link, {"new/a.dds"});
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(list), "a.txt\nnew/a.dds\n");
    // The folder of the real file is where a leftover would lie, so it is checked too.
    EXPECT_EQ(testing::NamesIn(folder / "real"), (std::vector<std::string>{"names.list"}));
}
#endif

TEST(ChooseNamesTest, OnlyAHashsOneNameAndMadeOnesOnlyWhenAccepted) {
    const NameList lines{"old/a.dds", "old/b.dds"};
    // Hash 1 was seen in data and hash 2 was made by a rule. Hash 3 has two names, and the name of
    // hash 4 is already in the list.
    const std::vector<FoundName> found = {
        {1, "seen/one.dds", Rule::Seen, "x"}, {2, "made/two.dds", Rule::NumberRun, "list:x"},
        {3, "twin/a.dds", Rule::Seen, "x"},   {3, "twin/b.dds", Rule::ExtensionSwap, "x"},
        {4, "old/a.dds", Rule::Seen, "x"},
    };
    // Without made names one row is left for the list, and the other three hashes each raise a
    // different count.
    AppendChoice seenOnly = ChooseNamesToAppend(found, lines, false);
    EXPECT_EQ(seenOnly.Names, (std::vector<std::string>{"seen/one.dds"}));
    EXPECT_EQ(seenOnly.AlreadyThere, 1u);
    EXPECT_EQ(seenOnly.Conflicts, 1u);
    EXPECT_EQ(seenOnly.MadeLeftOut, 1u);
    // Accepting made names lets hash 2 in but does not settle hash 3, which is still one conflict.
    AppendChoice all = ChooseNamesToAppend(found, lines, true);
    EXPECT_EQ(all.Names, (std::vector<std::string>{"seen/one.dds", "made/two.dds"}));
    EXPECT_EQ(all.Conflicts, 1u);
    EXPECT_EQ(all.MadeLeftOut, 0u);
}

#ifndef _WIN32
// Another run holds the list while it replaces it with a grown one: this append waits, then reads
// the grown list, so that neither run's lines are lost.
TEST(AppendLinesLockTest, AnAppendWaitsForOneInProgressAndKeepsItsLines) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "old.txt\n");
    // An flock belongs to the open file, not to the process, so this descriptor shuts out the one
    // the thread opens for itself.
    const int held = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The thread asks for theirs.dds as well, which the other run is about to add, to show that a
    // name already in the grown list is not doubled.
    std::thread other([&] { AppendLinesToList(list, {"mine.dds", "theirs.dds"}); });
    // What the run holding the lock writes, by rename as an append does.
    WriteFile(folder / "grown.list", "old.txt\ntheirs.dds\n");
    // The rename puts a new file under the list's name while the lock stays on the old one. A
    // waiter that went on with the file it had opened would miss theirs.dds, so it has to look at
    // the path again.
    std::filesystem::rename(folder.Path() / "grown.list", list);
    ::close(held);
    // The result can be read once the thread has ended. It is the same whether the thread was
    // waiting at the rename or started after it.
    other.join();
    EXPECT_EQ(ReadFile(list), "old.txt\ntheirs.dds\nmine.dds\n");
}

// What an append in a child of its own ended with: "added N", or the error's text. A list that
// would make the append wait ends the child by its alarm instead of hanging the test.
std::string AppendInChild(
    const std::string& list, bool createMissing, const std::function<void()>& setUp = [] {}) {
    return testing::RunInChild([&] {
               ::alarm(20);
               setUp();
               return "added " +
                      std::to_string(AppendLinesToList(list, {"new.dds"}, createMissing));
           })
        .Text;
}

struct KindCase {
    const char* Label;
    std::function<std::string(const TempFolder&)> Make; // the list's path
    std::string Kind;
};

void PrintTo(const KindCase& row, std::ostream* out) {
    *out << row.Label;
}

class AppendToSpecialFileTest : public ::testing::TestWithParam<KindCase> {};

// A list that is to be written must be a regular file; anything else is refused at once, never
// waited on, whether a missing list may be made or not.
TEST_P(AppendToSpecialFileTest, IsRefusedAtOnceSayingWhatItIs) {
    TempFolder folder;
    const std::string list = GetParam().Make(folder);
    for (const bool createMissing : {false, true}) {
        EXPECT_EQ(AppendInChild(list, createMissing),
                  "exception: Cannot add to the name list \"" + list + "\". It is " +
                      GetParam().Kind +
                      ", and only a regular file can be replaced by the grown list")
            << createMissing;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AppendToSpecialFileTest,
    ::testing::Values(KindCase{"fifo",
                               [](const TempFolder& folder) {
                                   const std::string path = folder / "names.fifo";
                                   EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                   return path;
                               },
                               "a FIFO"},
                      KindCase{"link to a fifo",
                               [](const TempFolder& folder) {
                                   const std::string path = folder / "names.fifo";
                                   EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                   std::filesystem::create_symlink(path, folder / "names.list");
                                   return folder / "names.list";
                               },
                               "a FIFO"},
                      KindCase{"folder",
                               [](const TempFolder& folder) {
                                   std::filesystem::create_directory(folder / "names.list");
                                   return folder / "names.list";
                               },
                               "a folder"},
                      KindCase{"device", [](const TempFolder&) { return std::string("/dev/null"); },
                               "a device"},
                      KindCase{"socket",
                               [](const TempFolder& folder) {
                                   const std::string path = folder / "names.sock";
                                   const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                   sockaddr_un address{};
                                   address.sun_family = AF_UNIX;
                                   path.copy(address.sun_path, sizeof address.sun_path - 1);
                                   EXPECT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address),
                                                    sizeof address),
                                             0);
                                   ::close(server);
                                   return path;
                               },
                               "a socket"}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

struct DanglingCase {
    const char* Label;
    std::vector<std::pair<std::string, std::string>> Links; // link, what it holds
    std::string Target;
};

void PrintTo(const DanglingCase& row, std::ostream* out) {
    *out << row.Label;
}

class AppendThroughADanglingLinkTest : public ::testing::TestWithParam<DanglingCase> {};

// A list still to be made through a link is made where the link leads, as a shell's ">" does;
// the link stays a link.
TEST_P(AppendThroughADanglingLinkTest, MakesTheListWhereTheLinkLeads) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "real/deeper");
    for (const auto& [link, target] : GetParam().Links) {
        std::filesystem::create_symlink(
            target.starts_with("/") ? folder.Path().string() + target : target, folder / link);
    }
    EXPECT_EQ(AppendLinesToList(folder / GetParam().Links.front().first, {"new.dds"}, true), 1u);
    EXPECT_EQ(ReadFile(folder / GetParam().Target), "new.dds\n");
    for (const auto& [link, target] : GetParam().Links) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / link)) << link;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AppendThroughADanglingLinkTest,
    ::testing::Values(
        DanglingCase{"relative", {{"guesses.list", "real/guesses.list"}}, "real/guesses.list"},
        DanglingCase{"absolute", {{"guesses.list", "/real/guesses.list"}}, "real/guesses.list"},
        DanglingCase{"relative to the link's own folder",
                     {{"real/guesses.list", "deeper/guesses.list"}},
                     "real/deeper/guesses.list"},
        DanglingCase{
            "a chain of two",
            {{"guesses.list", "real/middle.list"}, {"real/middle.list", "../real/end.list"}},
            "real/end.list"}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

// /dev/stdin and /proc/self/fd/N stand for whatever the program holds open: appending through
// them would grow whatever file the shell redirected, so they are refused and named.
TEST(AppendLinesTest, AListReachedThroughTheViewOfOpenFilesIsRefused) {
    TempFolder folder;
    const std::string redirected = folder / "redirected.list";
    WriteFile(redirected, "old.txt\n");
    for (const std::string& list : {std::string("/dev/stdin"), std::string("/proc/self/fd/0")}) {
        const std::string outcome = AppendInChild(list, false, [&] {
            const int file = ::open(redirected.c_str(), O_RDONLY);
            ASSERT_EQ(::dup2(file, STDIN_FILENO), STDIN_FILENO);
        });
        EXPECT_TRUE(outcome.starts_with("exception: Cannot add to the name list \"" + list +
                                        "\". It leads to \"/proc/"))
            << outcome;
        EXPECT_EQ(ReadFile(redirected), "old.txt\n");
    }
}

// Replacing a list by rename needs only its folder's rights: a list its owner made read-only is
// refused as writing into it would be. (Root may write any file, as with a shell's ">>".)
TEST(AppendLinesOwnerTest, AListThisUserMayNotWriteIsRefused) {
    TempFolder folder;
    const std::string lists = folder / "lists";
    std::filesystem::create_directory(lists);
    const std::string list = lists + "/names.list";
    WriteFile(list, "old.txt\n");
    ASSERT_EQ(::chmod(list.c_str(), 0444), 0);
    const bool asRoot = testing::RunningAsRoot();
    if (asRoot) {
        ASSERT_EQ(::chown(lists.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    }
    EXPECT_EQ(AppendInChild(list, false,
                            [&] {
                                if (asRoot) {
                                    testing::BecomeNobody();
                                }
                            }),
              "exception: Cannot add to the name list \"" + list +
                  "\". It may not be written: Permission denied");
    EXPECT_EQ(ReadFile(list), "old.txt\n");
    EXPECT_EQ(testing::NamesIn(lists), (std::vector<std::string>{"names.list"}));
}

// Two merges at once: the one that waits for the lock finds the other's line of the same hash
// in the list it reads under the lock, and leaves its own out.
TEST(AddMergedLinesTest, ALineOfAHashAnotherMergeAddedMeanwhileIsLeftOut) {
    ASSERT_EQ(testing::PathHashOf("data/c332789.bin"), testing::PathHashOf("data/c529192.bin"));
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "old.txt\n");
    const int held = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    MergeOutcome outcome;
    std::thread waiting([&] {
        outcome = AddMergedLines(list, {"data/c529192.bin", "old.txt", "theirs.dds", "mine.dds"},
                                 testing::LibraryHash());
    });
    // What the merge holding the lock writes, by rename as an append does.
    WriteFile(folder / "grown.list", "old.txt\ndata/c332789.bin\ntheirs.dds\n");
    std::filesystem::rename(folder.Path() / "grown.list", list);
    ::close(held);
    waiting.join();
    EXPECT_EQ(ReadFile(list), "old.txt\ndata/c332789.bin\ntheirs.dds\nmine.dds\n");
    EXPECT_EQ(outcome.Added, 1u);
    EXPECT_EQ(outcome.AlreadyThere, 2u);
    ASSERT_EQ(outcome.Conflicts.size(), 1u);
    EXPECT_EQ(outcome.Conflicts[0].Name, "data/c529192.bin");
    EXPECT_EQ(outcome.Conflicts[0].Holder, "data/c332789.bin");
}

// Run by root on a user's list, the grown list is still the user's, with its mode.
TEST(AppendLinesOwnerTest, TheListKeepsItsOwnerGroupAndMode) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "old.txt\n");
    // Giving a file away needs root, so for other users the test is skipped, not failed.
    if (::chown(list.c_str(), 12345, 23456) != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    AppendLinesToList(list, {"new.dds"});
    struct stat after {};
    ASSERT_EQ(::stat(list.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 12345u);
    EXPECT_EQ(after.st_gid, 23456u);
    // st_mode also holds the file's kind; the mask leaves the permission and special bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(list), "old.txt\nnew.dds\n");
}

// A replacement would cut the other names off the list: the append is refused, saying why.
TEST(AppendLinesOwnerTest, AListWithAnotherHardLinkIsRefused) {
    TempFolder folder;
    const std::string list = folder / "names.list";
    WriteFile(list, "old.txt\n");
    // Both names now stand for one file, and a rename over the first would leave the second with
    // the old content.
    ASSERT_EQ(::link(list.c_str(), (folder / "other.list").c_str()), 0);
    try {
        AppendLinesToList(list, {"new.dds"});
        // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW because
        // the message is checked too.
        ADD_FAILURE() << "appended";
    } catch (const ListNotAppendable& error) {
        EXPECT_NE(std::string(error.what()).find("hard link"), std::string::npos) << error.what();
    }
    // The refusal must come before anything is written, so both names still show the old line.
    EXPECT_EQ(ReadFile(list), "old.txt\n");
    EXPECT_EQ(ReadFile(folder / "other.list"), "old.txt\n");
}
#endif

} // namespace
} // namespace gritwheel
