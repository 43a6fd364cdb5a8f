// How the files behave under the Windows file system's own rules: sharing and case.
#include "platform/FileErrors.h"
#include "platform/InputFile.h"
#include "platform/NewFile.h"
#include "support/CoreFixture.h"
#include "xpac/OutputFiles.h"

#include <gtest/gtest.h>
#include <optional>

namespace gritwheel {
namespace {

using testing::NamesIn;
using testing::ReadFile;
using testing::SaveEntryRange;
using testing::TempFolder;
using testing::WriteFile;
using Names = std::vector<std::string>;

// Checks on real files which opens Windows refuses while a handle is held, what a commit does to a
// target in use, and how names differing only in case meet. The sharing tests rest on scope: an
// InputFile holds its file until it is destroyed, so the order of declarations and the inner
// blocks decide what is open at each check. Each test works in a folder of its own.
constexpr int kSharingViolation = 32; // ERROR_SHARING_VIOLATION

TEST(WindowsSharingTest, ArchiveIsReadWithoutSharingAndTheListWithReaders) {
    const TempFolder folder;
    const std::string path = folder / "game.xpac";
    WriteFile(path, "contents");
    // Both sides must agree: the second open succeeds only where the holder and the newcomer both
    // ask for Readers.
    const struct {
        Sharing held;
        Sharing wanted;
        bool opens;
    } cases[] = {
        {Sharing::None, Sharing::None, false},
        {Sharing::None, Sharing::Readers, false},
        {Sharing::Readers, Sharing::None, false},
        {Sharing::Readers, Sharing::Readers, true},
    };
    for (const auto& c : cases) {
        const InputFile held(path, c.held);
        // The refusal comes from the constructor of `second`, so one the table doesn't expect
        // lands in the catch and fails there. `held` stays outside the try, since its own open
        // must succeed in each row.
        try {
            const InputFile second(path, c.wanted);
            EXPECT_TRUE(c.opens) << static_cast<int>(c.held) << " " << static_cast<int>(c.wanted);
            EXPECT_EQ(second.Size(), 8u);
        } catch (const CannotOpenFile& error) {
            EXPECT_FALSE(c.opens) << static_cast<int>(c.held) << " " << static_cast<int>(c.wanted);
            EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + path + "\". " +
                                                     SystemReason(WindowsError(kSharingViolation)));
        }
    }
    // Once closed, the file opens again.
    EXPECT_EQ(InputFile(path).Size(), 8u);
}

TEST(WindowsSharingTest, OutputFileBeingWrittenIsSharedWithNoOne) {
    const TempFolder folder;
    const std::string path = folder / "out.bin";
    NewFile file(path);
    file.Write("new", 3);
    EXPECT_THROW(InputFile(path, Sharing::Readers), CannotOpenFile);
    file.Commit();
    // `file` is still alive here, so Commit itself has to make the file readable, not the
    // destructor.
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(WindowsSharingTest, OldFileHeldOpenIsNotReplacedAndNothingStaysBehind) {
    const TempFolder folder;
    const std::string path = folder / "out.bin";
    WriteFile(path, "old contents");
    {
        // Sharing with readers doesn't allow the file to be replaced. The block closes both files
        // before the folder is listed, so leftovers of the failed commit would show.
        const InputFile held(path, Sharing::Readers);
        NewFile file(path);
        file.Write("new", 3);
        EXPECT_THROW_TEXT_START(file.Commit(), CannotCreateFile,
                                "Cannot create file \"" + path + "\". ");
    }
    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_EQ(NamesIn(folder.Path()), Names{"out.bin"});
}

TEST(WindowsNamesTest, FoldersAndFilesMatchWithoutRegardToCase) {
    const TempFolder folder;
    FolderChain chain;
    ASSERT_TRUE(chain.Ensure(folder / "Out/Data/"));
    // Another spelling of the same folders creates nothing new.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "OUT/data"));
    // A new FolderChain, so the match can't come from what `chain` has seen.
    EXPECT_TRUE(FolderChain().Ensure(folder / "out/DATA/Cars/"));
    EXPECT_EQ(NamesIn(folder.Path()), Names{"Out"});
    EXPECT_EQ(NamesIn(folder.Path() / "Out"), Names{"Data"});
    EXPECT_EQ(NamesIn(folder.Path() / "Out/Data"), Names{"Cars"});

    // An entry whose name differs only in case replaces the file, which keeps its first name.
    const std::string source = folder / "game.xpac";
    WriteFile(source, "0123456789");
    WriteFile(folder / "Out/Data/Menu.xml", "old");
    // Offset 2 and size 5 take "23456" out of "0123456789".
    SaveEntryRange(folder / "out/data/MENU.XML", InputFile(source), 2, 5);
    EXPECT_EQ(NamesIn(folder.Path() / "Out/Data"), (Names{"Cars", "Menu.xml"}));
    EXPECT_EQ(ReadFile(folder / "Out/Data/Menu.xml"), "23456");
}

} // namespace
} // namespace gritwheel
