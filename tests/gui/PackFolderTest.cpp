// Tools > Pack Folder... in the window: the three dialogs, the run and its boxes.
#include "app/PackFolder.h"

#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "support/FileContents.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/dirdlg.h>

namespace gritwheel::test {
namespace {

namespace fs = std::filesystem;

// Each test starts with game.xpac already opened, which has unpacked it into the folder game
// beside it, so there is a tree to pack before the test does anything.
class GuiPackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The list must name both archive paths, since the unpacked files are looked up under
        // these names below.
        folder_.WriteList("data/menu.xml\nreadme.txt\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
        archive_ = folder_.WriteArchive("game.xpac", {"data/menu.xml", "readme.txt"});
        OpenArchive(*window_, archive_.string(), boxes_);
        // Drops the box that opening the archive showed, so a test's count of boxes covers packing
        // alone.
        boxes_.clear();
    }
    void TearDown() override { CloseWindow(window_); }

    // Chooses the three paths in turn and answers every dialog and the closing box.
    void PackThrough(const std::vector<fs::path>& choices) {
        std::size_t next = 0;
        // The dialogs are only answered with OK; the paths come from here, one for each call:
        // original archive, folder, target.
        window_->ChosenPath = [&] { return wxString::FromUTF8(choices[next++].string()); };
        ShownFileDialog original;
        ShownFileDialog target;
        wxCommandEvent click(wxEVT_MENU, window_->PackFolder1->GetId());
        wxTEST_DIALOG(window_->PackFolder1Click(click), ExpectOpenDialog(wxID_OK, original),
                      ExpectFolderDialog(), ExpectOpenDialog(wxID_OK, target), ExpectBox(boxes_));
        // Fewer calls than choices would mean that a dialog's path was never asked for.
        EXPECT_EQ(next, choices.size());
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
    fs::path archive_;
};

TEST_F(GuiPackFolder, PacksTheUnpackedFolderAndShowsTheSummary) {
    const fs::path tree = folder_.Root() / "game";
    testing::WriteFile(tree / "readme.txt", "changed, and longer than before");
    testing::WriteFile(tree / "extra.txt", "names no entry");
    const fs::path packed = folder_.Root() / "new.xpac";
    EXPECT_EQ(FolderOfferedFor(archive_.string()), tree.string())
        << "the folder unpack made is offered first";
    EXPECT_EQ(FolderOfferedFor(archive_.string(), window_->LastUnpacked()), tree.string());
    const wxString caption = window_->GetTitle();
    PackThrough({archive_, tree, packed});

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "Information");
    EXPECT_EQ(IconOf(boxes_[0]), wxICON_INFORMATION);
    EXPECT_TRUE(boxes_[0].Message.starts_with("new.xpac:\n1 entry unchanged\n0 changed in place\n"
                                              "1 moved to the end\n"))
        << boxes_[0].Message;
    // Each count agrees with its noun.
    EXPECT_NE(boxes_[0].Message.find("\n\nLeft out, naming no entry: 1 file, \"extra.txt\""),
              std::string::npos)
        << boxes_[0].Message;
    // The report still lists game.xpac's entries, and the caption still names it.
    EXPECT_EQ(window_->GetTitle(), caption);
    EXPECT_EQ(caption.utf8_string(), std::string(kAppTitle) + " - [game.xpac] [2/2]");
    EXPECT_EQ(PanelText(*window_, 1), "");
    EXPECT_FALSE(window_->Working());

    // Unpacked again, the new archive gives the changed tree.
    fs::rename(tree, folder_.Root() / "before");
    // Removed first: copy_file of the mingw library cannot overwrite.
    fs::remove(folder_.Root() / "game.xpac");
    fs::copy_file(packed, folder_.Root() / "game.xpac");
    OpenArchive(*window_, archive_.string(), boxes_);
    EXPECT_EQ(testing::ReadFile(tree / "readme.txt"), "changed, and longer than before");
    EXPECT_EQ(testing::ReadFile(tree / "data/menu.xml"), "data/menu.xml!");
}

TEST_F(GuiPackFolder, ARefusalShowsTheErrorBoxAndWritesNothing) {
    const std::string before = testing::ReadFile(archive_);
    const wxString caption = window_->GetTitle();
    PackThrough({archive_, folder_.Root() / "game", archive_});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(IconOf(boxes_[0]), wxICON_ERROR);
    EXPECT_TRUE(boxes_[0].Message.find("is the original archive itself") != std::string::npos)
        << boxes_[0].Message;
    EXPECT_EQ(testing::ReadFile(archive_), before);
    EXPECT_EQ(window_->GetTitle(), caption);
    EXPECT_EQ(PanelText(*window_, 1), "");
    EXPECT_FALSE(window_->Working());
}

TEST_F(GuiPackFolder, OffersTheFolderTheLastRunOfThatArchiveWroteInto) {
    // Unpack To: the tree lies below the chosen folder, and nothing is beside the archive.
    const fs::path elsewhere = folder_.Root() / "mods";
    fs::create_directory(elsewhere);
    fs::remove_all(folder_.Root() / "game");
    window_->ChosenPath = [this] { return wxString::FromUTF8(archive_.string()); };
    window_->ChosenFolder = [&] { return wxString::FromUTF8(elsewhere.string()); };
    ShownFileDialog open;
    wxCommandEvent unpackTo(wxEVT_MENU, window_->UnpackTo1->GetId());
    wxTEST_DIALOG(window_->UnpackTo1Click(unpackTo), ExpectOpenDialog(wxID_OK, open),
                  ExpectFolderDialog(), ExpectBox(boxes_));
    ASSERT_TRUE(fs::is_directory(elsewhere / "game"));
    ASSERT_FALSE(fs::exists(folder_.Root() / "game"));
    boxes_.clear();

    EXPECT_EQ(FolderOfferedFor(archive_.string(), window_->LastUnpacked()),
              (elsewhere / "game").string());
    // Another archive than the last run's: the folder beside it.
    const fs::path other = folder_.WriteArchive("other.xpac", {"readme.txt"});
    EXPECT_EQ(FolderOfferedFor(other.string(), window_->LastUnpacked()),
              (folder_.Root() / "other").string());

    // The offered folder packs.
    testing::WriteFile(elsewhere / "game" / "readme.txt", "changed");
    PackThrough({archive_, elsewhere / "game", folder_.Root() / "new.xpac"});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(IconOf(boxes_[0]), wxICON_INFORMATION) << boxes_[0].Message;
}

TEST_F(GuiPackFolder, ACancelledDialogPacksNothing) {
    ShownFileDialog original;
    wxCommandEvent click(wxEVT_MENU, window_->PackFolder1->GetId());
    // Only the first dialog is expected, so a folder dialog after the cancel would fail the test.
    wxTEST_DIALOG(window_->PackFolder1Click(click), ExpectOpenDialog(wxID_CANCEL, original));
    EXPECT_TRUE(boxes_.empty());
    // The folder game is left from the unpacking in SetUp; a further name would be something
    // packing wrote.
    EXPECT_EQ(testing::NamesIn(folder_.Root()),
              (std::vector<std::string>{"Projects", "game", "game.xpac"}));
}

} // namespace
} // namespace gritwheel::test
