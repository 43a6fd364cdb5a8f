// Tools > Find Names: the core's discovery on the last archive, in the window.
#include "GuiFixtures.h"
#include "app/uFindNames.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>

namespace gritwheel::test {
namespace {

// One row of the dialog as the user sees it.
struct ShownName {
    // The four texts are columns 0 to 3 of the list, and Ticked is the row's checkbox.
    std::string Hash;
    std::string Name;
    std::string How;
    std::string Source;
    bool Ticked = false;
};

// Answers the dialog, after unticking the names in `untick`, and keeps its rows.
class ExpectFindNames : public wxExpectModalBase<TpFindNames, ExpectFindNames> {
public:
    // `shown` is kept as a pointer and filled later, so the caller's vector must live until the
    // dialog has been answered.
    ExpectFindNames(int answer, std::vector<std::string> untick, std::vector<ShownName>& shown)
        : answer_(answer), untick_(std::move(untick)), shown_(&shown) {}

protected:
    // Runs in place of the dialog's modal loop, and the value returned becomes the result of
    // ShowModal.
    int OnInvoked(TpFindNames* dialog) const override {
        wxListCtrl& names = *dialog->pNames;
        for (long row = 0; row < names.GetItemCount(); ++row) {
            // The row is copied before any unticking, so Ticked records what the dialog proposed.
            // The test therefore expects data/cars/old.dds to be ticked even in the run that
            // unticks it.
            shown_->push_back({names.GetItemText(row, 0).utf8_string(),
                               names.GetItemText(row, 1).utf8_string(),
                               names.GetItemText(row, 2).utf8_string(),
                               names.GetItemText(row, 3).utf8_string(), names.IsItemChecked(row)});
            for (const std::string& name : untick_) {
                if (names.GetItemText(row, 1).utf8_string() == name) {
                    names.CheckItem(row, false);
                }
            }
        }
        return answer_;
    }

private:
    int answer_;
    std::vector<std::string> untick_;
    std::vector<ShownName>* shown_;
};

// The list is written before the window starts, so the program starts with the names in kList.
class GuiFindNames : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList(kList);
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { CloseWindow(window_); }

    // A listed ".dds" name, so that the found ones are no guesses.
    static constexpr const char* kList = "data/menu.xml\ndata/cars/car.dds\n";
    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

TEST_F(GuiFindNames, FindsTheLastArchivesUnknownNamesAndAddsTheTickedOnesToTheList) {
    EXPECT_FALSE(window_->FindNames1->IsEnabled()); // no archive yet
    // The known entry's data names the two unknown ones.
    const auto hash = [](const char* path) { return TestHashLibrary().Hash(HashedText(path)); };
    // The menu's own path is in kList and the two paths in its text are not, so this text leads
    // from the known entry to the unknown ones.
    const std::string menu = "<menu><item file=\"data/cars/new.dds\"/>"
                             "<item file=\"data/cars/old.dds\"/></menu>\n";
    // Entries are passed with the hashes of their paths, not the paths themselves.
    const auto archive =
        folder_.WriteBytes("find.xpac", BuildArchive({{hash("data/menu.xml"), menu, 0, 0},
                                                      {hash("data/cars/new.dds"), "DDS ", 0, 0},
                                                      {hash("data/cars/old.dds"), "DDS ", 0, 0}},
                                                     false));
    struct Row {
        const char* Label;
        int Answer;
        std::vector<std::string> Untick;
        std::string ListAfter;
    };
    // Both runs share one window and one list file, so their order matters: cancelling leaves the
    // list as it was, while the second run adds a name that the cancelled run would not expect.
    const Row rows[] = {
        {"cancelled", wxID_CANCEL, {}, kList},
        {"one unticked",
         wxID_OK,
         {"data/cars/old.dds"},
         std::string(kList) + "data/cars/new.dds\n"},
    };
    for (const Row& row : rows) {
        std::vector<ShownBox> boxes;
        OpenArchive(*window_, archive.string(), boxes);
        ASSERT_TRUE(window_->FindNames1->IsEnabled());
        std::vector<ShownName> shown;
        wxCommandEvent click(wxEVT_MENU, window_->FindNames1->GetId());
        wxTEST_DIALOG(window_->FindNames1Click(click),
                      ExpectFindNames(row.Answer, row.Untick, shown));
        EXPECT_FALSE(window_->Working()) << row.Label;
        for (const char* name : {"data/cars/new.dds", "data/cars/old.dds"}) {
            const auto found = std::find_if(shown.begin(), shown.end(),
                                            [&](const ShownName& n) { return n.Name == name; });
            // Stops the test before a missing row is dereferenced below.
            ASSERT_NE(found, shown.end()) << row.Label << ": " << name;
            EXPECT_EQ(found->Hash, HexText8(hash(name)));
            EXPECT_EQ(found->How, "seen");
            EXPECT_EQ(found->Source, "find.xpac:data/menu.xml");
            EXPECT_TRUE(found->Ticked) << name;
        }
        // The whole file is compared, so an unticked name or an unexpected further one in the list
        // fails here too.
        EXPECT_EQ(ReadFile(folder_.Root() / "Projects" / "FileNames.list"), row.ListAfter)
            << row.Label;
        // The base is built again from the list as it now is.
        const std::size_t lines =
            static_cast<std::size_t>(std::count(row.ListAfter.begin(), row.ListAfter.end(), '\n'));
        EXPECT_EQ(PanelText(*window_, 0), "Base Records: " + std::to_string(lines)) << row.Label;
    }
}

} // namespace
} // namespace gritwheel::test
