// Tools > Find Names: the core's discovery on the last archive, in the window.
#include "GuiFixtures.h"
#include "app/uFindNames.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>

namespace gritwheel::test {
namespace {

// Add to List pressed, as a click on it does.
void PressAdd(TpFindNames& dialog) {
    ASSERT_TRUE(dialog.pBtnAdd->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, dialog.pBtnAdd->GetId());
    click.SetEventObject(dialog.pBtnAdd);
    dialog.pBtnAdd->ProcessWindowEvent(click);
}

// One row of the dialog as the user sees it.
struct ShownName {
    // The four texts are columns 0 to 3 of the list, and Ticked is the row's checkbox.
    std::string Hash;
    std::string Name;
    std::string How;
    std::string Source;
    bool Ticked = false;
};

// Unticks the names in `untick` and ticks those in `tick`, as the user's clicks do; then
// presses Add to List when `add` says so, keeps the rows and what the dialog said, and closes it.
class ExpectFindNames : public wxExpectModalBase<TpFindNames, ExpectFindNames> {
public:
    struct Shown {
        std::vector<ShownName> Rows;
        std::string Added;
        bool AddEnabled = false;
        wxRect Rect;
        // The summary's width as laid out, and as its text is drawn.
        int SummaryWidth = 0;
        int SummaryTextWidth = 0;
    };
    ExpectFindNames(bool add, std::vector<std::string> untick, std::vector<std::string> tick,
                    Shown& shown)
        : add_(add), untick_(std::move(untick)), tick_(std::move(tick)), shown_(&shown) {}

protected:
    int OnInvoked(TpFindNames* dialog) const override {
        shown_->Rect = dialog->GetRect();
        shown_->SummaryWidth = dialog->pSummary->GetSize().x;
        shown_->SummaryTextWidth = dialog->pSummary->GetTextExtent(dialog->pSummary->GetLabel()).x;
        wxListCtrl& names = *dialog->pNames;
        for (long row = 0; row < names.GetItemCount(); ++row) {
            shown_->Rows.push_back(
                {names.GetItemText(row, 0).utf8_string(), names.GetItemText(row, 1).utf8_string(),
                 names.GetItemText(row, 2).utf8_string(), names.GetItemText(row, 3).utf8_string(),
                 names.IsItemChecked(row)});
            const std::string name = names.GetItemText(row, 1).utf8_string();
            if (std::find(untick_.begin(), untick_.end(), name) != untick_.end()) {
                names.CheckItem(row, false);
            }
            if (std::find(tick_.begin(), tick_.end(), name) != tick_.end()) {
                names.CheckItem(row, true);
            }
        }
        shown_->AddEnabled = dialog->pBtnAdd->IsEnabled();
        if (add_) {
            PressAdd(*dialog);
        }
        shown_->Added = dialog->pAdded->GetLabel().utf8_string();
        return wxID_CANCEL;
    }

private:
    bool add_;
    std::vector<std::string> untick_;
    std::vector<std::string> tick_;
    Shown* shown_;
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
    const std::string menu = "<menu><item file=\"data/cars/new.dds\"/>"
                             "<item file=\"data/cars/old.dds\"/></menu>\n";
    const auto archive =
        folder_.WriteBytes("find.xpac", BuildArchive({{hash("data/menu.xml"), menu, 0, 0},
                                                      {hash("data/cars/new.dds"), "DDS ", 0, 0},
                                                      {hash("data/cars/old.dds"), "DDS ", 0, 0}},
                                                     false));
    struct Row {
        const char* Label;
        bool Add;
        std::vector<std::string> Untick;
        std::string ListAfter;
        std::string Added;
    };
    const Row rows[] = {
        {"closed", false, {}, kList, ""},
        {"one unticked",
         true,
         {"data/cars/old.dds"},
         std::string(kList) + "data/cars/new.dds\n",
         "1 name was added to the list."},
    };
    for (const Row& row : rows) {
        std::vector<ShownBox> boxes;
        OpenArchive(*window_, archive.string(), boxes);
        ASSERT_TRUE(window_->FindNames1->IsEnabled());
        ExpectFindNames::Shown shown;
        wxCommandEvent click(wxEVT_MENU, window_->FindNames1->GetId());
        wxTEST_DIALOG(window_->FindNames1Click(click),
                      ExpectFindNames(row.Add, row.Untick, {}, shown));
        EXPECT_FALSE(window_->Working()) << row.Label;
        for (const char* name : {"data/cars/new.dds", "data/cars/old.dds"}) {
            const auto found = std::find_if(shown.Rows.begin(), shown.Rows.end(),
                                            [&](const ShownName& n) { return n.Name == name; });
            ASSERT_NE(found, shown.Rows.end()) << row.Label << ": " << name;
            EXPECT_EQ(found->Hash, HexText8(hash(name)));
            EXPECT_EQ(found->How, "seen");
            EXPECT_EQ(found->Source, "find.xpac:data/menu.xml");
            EXPECT_TRUE(found->Ticked) << name;
        }
        EXPECT_EQ(shown.Added, row.Added) << row.Label;
        EXPECT_EQ(ReadFile(folder_.Root() / "Projects" / "FileNames.list"), row.ListAfter)
            << row.Label;
        // The base is built again from the list as it now is.
        const std::size_t lines =
            static_cast<std::size_t>(std::count(row.ListAfter.begin(), row.ListAfter.end(), '\n'));
        EXPECT_EQ(PanelText(*window_, 0), "Base Records: " + std::to_string(lines)) << row.Label;
    }
}

TEST_F(GuiFindNames, AGuessTheUserTicksIsAddedAndTheDialogSaysHowManyWent) {
    const auto hash = [](const char* path) { return TestHashLibrary().Hash(HashedText(path)); };
    // No listed name ends in ".zzq": that name is a guess, left unticked at first.
    const std::string menu = "<menu><item file=\"data/cars/new.dds\"/>"
                             "<item file=\"data/cars/odd.zzq\"/></menu>\n";
    const auto archive =
        folder_.WriteBytes("guess.xpac", BuildArchive({{hash("data/menu.xml"), menu, 0, 0},
                                                       {hash("data/cars/new.dds"), "DDS ", 0, 0},
                                                       {hash("data/cars/odd.zzq"), "zzq", 0, 0}},
                                                      false));
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, archive.string(), boxes);
    ExpectFindNames::Shown shown;
    wxCommandEvent click(wxEVT_MENU, window_->FindNames1->GetId());
    wxTEST_DIALOG(window_->FindNames1Click(click),
                  ExpectFindNames(true, {}, {"data/cars/odd.zzq"}, shown));
    const auto guess = std::find_if(shown.Rows.begin(), shown.Rows.end(), [](const ShownName& n) {
        return n.Name == "data/cars/odd.zzq";
    });
    ASSERT_NE(guess, shown.Rows.end());
    EXPECT_TRUE(guess->How.starts_with("guess/")) << guess->How;
    EXPECT_FALSE(guess->Ticked);
    EXPECT_EQ(shown.Added, "2 names were added to the list.");
    EXPECT_EQ(ReadFile(folder_.Root() / "Projects" / "FileNames.list"),
              std::string(kList) + "data/cars/new.dds\ndata/cars/odd.zzq\n");
    EXPECT_EQ(PanelText(*window_, 0), "Base Records: 4");
}

TEST_F(GuiFindNames, TheDialogIsCentredOnTheMainWindow) {
    const auto hash = [](const char* path) { return TestHashLibrary().Hash(HashedText(path)); };
    const auto archive = folder_.WriteBytes(
        "centre.xpac",
        BuildArchive({{hash("data/menu.xml"), "<item file=\"data/cars/new.dds\"/>", 0, 0},
                      {hash("data/cars/new.dds"), "DDS ", 0, 0}},
                     false));
    std::vector<ShownBox> boxes;
    OpenArchive(*window_, archive.string(), boxes);
    ExpectFindNames::Shown shown;
    wxCommandEvent click(wxEVT_MENU, window_->FindNames1->GetId());
    wxTEST_DIALOG(window_->FindNames1Click(click), ExpectFindNames(false, {}, {}, shown));
    const wxRect owner = window_->GetRect();
    const wxPoint ownerCentre(owner.x + owner.width / 2, owner.y + owner.height / 2);
    const wxPoint centre(shown.Rect.x + shown.Rect.width / 2, shown.Rect.y + shown.Rect.height / 2);
    EXPECT_LE(std::abs(centre.x - ownerCentre.x), 1) << centre.x << " against " << ownerCentre.x;
    EXPECT_LE(std::abs(centre.y - ownerCentre.y), 1) << centre.y << " against " << ownerCentre.y;
    // Centred for the size it has on the screen: laid out for its texts as they are drawn.
    EXPECT_LE(shown.SummaryWidth, shown.SummaryTextWidth + 2)
        << shown.SummaryWidth << " for a text of " << shown.SummaryTextWidth;
}

// The dialog on names made here, without a search.
class GuiFindNamesDialog : public ::testing::Test {
protected:
    // In the host's own path form, so that its file part is "cars.xpac".
#ifdef _WIN32
    static constexpr const char* kArchive = "C:\\games\\cars.xpac";
#else
    static constexpr const char* kArchive = "/games/cars.xpac";
#endif

    void TearDown() override {
        delete dialog_;
    }

    // The list takes every name given but the first `inListAlready` of the first press.
    TpFindNames& Show(std::vector<FoundName> found, const std::vector<std::string>& ticked,
                      std::size_t inListAlready = 0) {
        inListAlready_ = inListAlready;
        const std::size_t hashes = found.size();
        dialog_ = new TpFindNames(nullptr, kArchive, hashes, std::move(found), ticked,
                                  [this](const std::vector<std::string>& names) {
                                      given_.push_back(names);
                                      const std::size_t there = inListAlready_;
                                      inListAlready_ = 0;
                                      return names.size() - there;
                                  });
        return *dialog_;
    }
    static bool Ticked(const TpFindNames& dialog, long row) {
        return dialog.pNames->IsItemChecked(row);
    }

    TpFindNames* dialog_ = nullptr;
    std::vector<std::vector<std::string>> given_;
    std::size_t inListAlready_ = 0;
};

TEST_F(GuiFindNamesDialog, NothingToAddLeavesAddToListGreyed) {
    TpFindNames& dialog = Show({}, {});
    EXPECT_EQ(dialog.pSummary->GetLabel().utf8_string().substr(0, 40),
              "cars.xpac: 0 names found for 0 unknown h");
    EXPECT_FALSE(dialog.pBtnAdd->IsEnabled());
    delete dialog_;

    TpFindNames& one = Show({{0x1234, "data/a.dds", Rule::Seen, "x", false, 1}}, {});
    EXPECT_TRUE(one.pSummary->GetLabel().utf8_string().starts_with(
        "cars.xpac: 1 name found for 1 unknown hash. "))
        << one.pSummary->GetLabel().utf8_string();
    EXPECT_FALSE(one.pBtnAdd->IsEnabled()) << "nothing ticked";
    one.pNames->CheckItem(0, true);
    EXPECT_TRUE(one.pBtnAdd->IsEnabled());
    one.pNames->CheckItem(0, false);
    EXPECT_FALSE(one.pBtnAdd->IsEnabled());
}

TEST_F(GuiFindNamesDialog, OneNameAHashIsTickedAndWhatIsAddedIsCounted) {
    // Two names of one hash, then a third of another.
    TpFindNames& dialog = Show({{0x1234, "data/a.dds", Rule::Seen, "x", false, 1},
                                {0x1234, "data/b.dds", Rule::Seen, "x", true, 1},
                                {0x5678, "data/c.dds", Rule::Seen, "x", true, 1}},
                               {"data/a.dds"}, 1);
    ASSERT_TRUE(Ticked(dialog, 0));
    dialog.pNames->CheckItem(1, true);
    EXPECT_FALSE(Ticked(dialog, 0)) << "the hash's other name is unticked";
    EXPECT_TRUE(Ticked(dialog, 1));
    dialog.pNames->CheckItem(2, true);
    EXPECT_TRUE(Ticked(dialog, 1)) << "another hash's name leaves it ticked";
    PressAdd(dialog);
    EXPECT_EQ(given_, (std::vector<std::vector<std::string>>{{"data/b.dds", "data/c.dds"}}));
    EXPECT_EQ(dialog.pAdded->GetLabel().utf8_string(),
              "1 name was added to the list; 1 name was in it already.");
    EXPECT_EQ(dialog.AddedCount(), 1U);
    EXPECT_EQ(dialog.pBtnCancel->GetLabel(), "Close");
    EXPECT_FALSE(dialog.pBtnAdd->IsEnabled()) << "every ticked name is in the list";

    // A name ticked afterwards goes in alone.
    dialog.pNames->CheckItem(0, true);
    PressAdd(dialog);
    EXPECT_EQ(given_.back(), std::vector<std::string>{"data/a.dds"});
    EXPECT_EQ(dialog.pAdded->GetLabel().utf8_string(),
              "2 names were added to the list; 1 name was in it already.");
    EXPECT_EQ(dialog.AddedCount(), 2U);
}

TEST_F(GuiFindNamesDialog, EveryCellShowsItsTextWhole) {
    std::vector<FoundName> found;
    PathHash hash = 1;
    for (std::size_t rule = 0; rule < kRuleCount; ++rule) {
        for (const bool guess : {false, true}) {
            found.push_back(
                {hash++, "data/tracks/harbour/night/sky_cubemap_" + std::to_string(rule) + ".dds",
                 static_cast<Rule>(rule), std::string(kArchive) + ":data/tracks/harbour/track.trk",
                 guess, 1});
        }
    }
    TpFindNames& dialog = Show(found, {});
    wxListCtrl& names = *dialog.pNames;
    for (long row = 0; row < names.GetItemCount(); ++row) {
        for (int column = 1; column < names.GetColumnCount(); ++column) {
            const wxString text = names.GetItemText(row, column);
            EXPECT_LE(names.GetTextExtent(text).x + dialog.FromDIP(8), names.GetColumnWidth(column))
                << text.utf8_string();
        }
    }
    // The list is as wide as its columns.
    int columns = 0;
    for (int column = 0; column < names.GetColumnCount(); ++column) {
        columns += names.GetColumnWidth(column);
    }
    EXPECT_GE(names.GetClientSize().x, columns);
}

} // namespace
} // namespace gritwheel::test
