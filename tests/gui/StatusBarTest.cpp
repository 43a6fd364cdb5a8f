// The main window's status bar: every panel shows its whole text, whatever the system's font.
#include "GuiFixtures.h"
#include "app/TpBar.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>

namespace gritwheel::test {
namespace {

class GuiStatusBar : public ::testing::Test {
protected:
    void Start(const std::string& list) {
        folder_.WriteList(list);
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { CloseWindow(window_); }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

TEST_F(GuiStatusBar, EveryPanelHoldsItsTextFromTopToBottom) {
    Start("a\n");
    TpBar& bar = *window_->pBar;
    // Underscores and descenders reach lowest; the second text is too wide for any panel.
    for (const char* text : {"__Unknown/6746DD02 gjpqy", "data/a/long/way/down/to/the/file.bin"}) {
        for (int panel = 0; panel < bar.GetFieldsCount(); ++panel) {
            bar.SetPanelText(panel, text);
            wxRect field;
            ASSERT_TRUE(bar.GetFieldRect(panel, field));
            const wxRect shown = bar.TextRect(panel);
            EXPECT_TRUE(field.Contains(shown))
                << "panel " << panel << " " << text << ": text " << shown.y << "+" << shown.height
                << " in field " << field.y << "+" << field.height;
        }
    }
}

TEST_F(GuiStatusBar, TheRecordCountShowsWholeInItsDesignedWidthOrWider) {
    // A short count keeps the designed width; a long one may need more, as the font decides.
    struct Row {
        int Records;
        bool DesignedWidth;
    };
    for (const Row row : {Row{3, true}, Row{150000, false}}) {
        std::string list;
        for (int record = 0; record < row.Records; ++record) {
            list += "data/" + std::to_string(record) + "\n";
        }
        Start(list);
        TpBar& bar = *window_->pBar;
        ASSERT_EQ(PanelText(*window_, 0), "Base Records: " + std::to_string(row.Records));
        EXPECT_EQ(bar.ShownText(0), PanelText(*window_, 0));
        wxRect field;
        ASSERT_TRUE(bar.GetFieldRect(0, field));
        EXPECT_TRUE(field.Contains(bar.TextRect(0)));
        if (row.DesignedWidth) {
            EXPECT_EQ(bar.GetStatusWidth(0), window_->FromDIP(150));
        }
        EXPECT_GE(bar.GetStatusWidth(0), window_->FromDIP(150));
        // The version still shows whole.
        EXPECT_EQ(bar.ShownText(2), PanelText(*window_, 2));
        CloseWindow(window_);
        window_ = nullptr;
    }
}

TEST_F(GuiStatusBar, ALongEntryPathIsCutInItsMiddleSoThatItsFileNameAndPercentageShow) {
    Start("a\n");
    TpBar& bar = *window_->pBar;
    const std::string folders = "data/tracks/harbour/a/very/long/way/down/to/the/textures/of/the/";
    struct Row {
        std::string Text;
        std::string End; // what must show whole at the end
        bool Cut;
    };
    const Row rows[] = {
        {folders + "harbour_night_sky.dds (42 %)", "harbour_night_sky.dds (42 %)", true},
        {folders + folders + folders + "sky.dds (100 %)", "sky.dds (100 %)", true},
        {folders + folders + "__Unknown/6746DD02", "6746DD02", true},
        {"data/cars/car.dds (7 %)", "data/cars/car.dds (7 %)", false},
    };
    for (const Row& row : rows) {
        bar.SetPanelText(1, wxString::FromUTF8(row.Text));
        const std::string shown = bar.ShownText(1).utf8_string();
        EXPECT_TRUE(shown.ends_with(row.End)) << shown;
        EXPECT_TRUE(shown.starts_with(row.Text.substr(0, 5))) << shown;
        EXPECT_EQ(shown != row.Text, row.Cut) << shown;
        wxRect field;
        ASSERT_TRUE(bar.GetFieldRect(1, field));
        EXPECT_TRUE(field.Contains(bar.TextRect(1))) << shown;
    }
}

#ifdef __WXMSW__
TEST_F(GuiStatusBar, TheNativeBarIsGivenEveryPanelsTextBehindTheTabThatCentresIt) {
    Start("a\n");
    TpBar& bar = *window_->pBar;
    for (const char* text : {"__Unknown/6746DD02", "data/a/long/way/down/to/the/file.bin", ""}) {
        for (int panel = 0; panel < bar.GetFieldsCount(); ++panel) {
            bar.SetPanelText(panel, text);
            EXPECT_EQ(bar.PanelText(panel), text);
            const wxString shown = bar.ShownText(panel);
            EXPECT_EQ(bar.NativeText(panel), shown.empty() ? shown : "\t" + shown)
                << "panel " << panel << " " << text;
        }
    }
}
#endif

// What the toolkit sends the window as the user walks a menu.
void SendMenuEvent(TpMain& window, wxEventType type, int id, wxMenu* menu) {
    wxMenuEvent event(type, id, menu);
    event.SetEventObject(&window);
    window.ProcessWindowEvent(event);
}

TEST_F(GuiStatusBar, AnOpenMenuLeavesTheRecordCountShownAndARunEndingMeanwhileShowsItsOwn) {
    Start("a\n");
    SendMenuEvent(*window_, wxEVT_MENU_OPEN, 0, window_->ools1);
    for (wxMenuItem* item : {window_->ReloadBase1, window_->Open1, window_->About1}) {
        SendMenuEvent(*window_, wxEVT_MENU_HIGHLIGHT, item->GetId(), window_->ools1);
        EXPECT_EQ(PanelText(*window_, 0), "Base Records: 1") << item->GetItemLabel();
    }
    // The base is built again while the menu is still open; its count stays once it closes.
    folder_.WriteList("a\nb\n");
    wxCommandEvent reload(wxEVT_MENU, window_->ReloadBase1->GetId());
    window_->ReloadBase1Click(reload);
    SendMenuEvent(*window_, wxEVT_MENU_HIGHLIGHT, wxID_NONE, window_->ools1);
    SendMenuEvent(*window_, wxEVT_MENU_CLOSE, 0, window_->ools1);
    EXPECT_EQ(PanelText(*window_, 0), "Base Records: 2");
}

} // namespace
} // namespace gritwheel::test
