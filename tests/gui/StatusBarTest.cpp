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

} // namespace
} // namespace gritwheel::test
