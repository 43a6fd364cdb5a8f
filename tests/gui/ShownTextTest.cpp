// Every character a panel or a row holds is on screen, read back from the display.
#include "GuiFixtures.h"
#include "ShownInk.h"
#include "app/TpBar.h"
#include "app/TpReport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace gritwheel::test {
namespace {

// Low-reaching characters: underscores, descenders, the slash.
constexpr const char* kLowText = "__Unknown/6746DD02 gjpqy";

class GuiShownText : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList("a\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { CloseWindow(window_); }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

TEST_F(GuiShownText, EveryPanelShowsItsTextFromTopToBottom) {
    TpBar& bar = *window_->pBar;
    for (int panel = 0; panel < 3; ++panel) {
        bar.SetPanelText(panel, kLowText);
        wxRect field;
        ASSERT_TRUE(bar.GetFieldRect(panel, field));
        // The text sits in the middle of the panel; its border lines stay out of the picture.
        const wxRect inside(field.x + 3, field.y, field.width - 6, field.height + 1);
        ShownInkRows(*window_, wxRect(wxPoint(0, 0), window_->GetClientSize() + wxSize(0, 30)));
        fprintf(stderr, "bar %d %d %d %d client %d %d\n", bar.GetPosition().x, bar.GetPosition().y,
                bar.GetSize().x, bar.GetSize().y, window_->GetClientSize().x,
                window_->GetClientSize().y);
        const InkRows shown = ShownInkRows(bar, inside);
        const InkRows whole = FreeInkRows(bar.ShownText(panel), bar.GetFont());
        EXPECT_EQ(shown.Height(), whole.Height())
            << "panel " << panel << " " << field.x << "," << field.y << " " << field.width << "x"
            << field.height << " char " << bar.GetCharHeight() << " shown " << bar.ShownText(panel)
            << " top " << shown.Top;
        bar.SetPanelText(panel, "");
    }
}

} // namespace
} // namespace gritwheel::test
