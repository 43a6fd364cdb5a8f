#include "GuiFixtures.h"
#include "namebase/HexText.h"
#include "namebase/NameBase.h"

#include <gtest/gtest.h>

namespace gritwheel::test {
namespace {

std::string ExpectedDigits(const std::string& text) {
    return HexText8(TestHashLibrary().Hash(".\\" + text));
}

// A text whose hash has a leading zero digit, so the eight digits must be padded.
std::string TextWithSmallHash() {
    for (int n = 0;; ++n) {
        const std::string text = "small" + std::to_string(n);
        if (TestHashLibrary().Hash(".\\" + text) < 0x10000000U) {
            return text;
        }
    }
}

class GuiHashCalculator : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList("data/menu.xml\nlast\n");
        window_ = StartWindow(folder_, boxes_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { CloseWindow(window_); }

    // Types the text key by key, as each stroke raises a change.
    void Type(const std::string& text) {
        for (const char c : text) {
            window_->pHashString->AppendText(wxString(c));
        }
    }

    ProgramFolderFixture folder_;
    std::vector<ShownBox> boxes_;
    TpMain* window_ = nullptr;
};

TEST_F(GuiHashCalculator, ShowsEightUpperCaseDigitsOfTheTypedText) {
    const std::vector<std::string> texts = {"data/menu.xml", " data/menu.xml ", "Data\\Menu.XML",
                                            TextWithSmallHash()};
    for (const std::string& text : texts) {
        window_->pHashString->Clear();
        Type(text);
        const std::string shown = window_->pStrHash->GetValue().utf8_string();
        EXPECT_EQ(shown, ExpectedDigits(text)) << '"' << text << '"';
        EXPECT_EQ(shown.size(), 8U);
        EXPECT_EQ(shown.find_first_not_of("0123456789ABCDEF"), std::string::npos) << shown;
    }
}

// On Windows the typed text goes to the routine in the ANSI code page, which may lack a typed
// character; the text still has a hash, as an A program's edit gives it.
TEST_F(GuiHashCalculator, ATextWithACharacterTheCodePageLacksStillHasAHash) {
    window_->pHashString->SetValue(wxString::FromUTF8("a\xE4\xB8\xAD"
                                                      "b"));
    const std::string shown = window_->pStrHash->GetValue().utf8_string();
    EXPECT_EQ(shown.size(), 8U) << shown;
    EXPECT_EQ(shown.find_first_not_of("0123456789ABCDEF"), std::string::npos) << shown;
}

TEST_F(GuiHashCalculator, MatchesTheNameBaseAndTheArchive) {
    Type("data/menu.xml");
    NameBase base;
    LoadNameBase(
        base, ListFilePathIn(folder_.FolderText()),
        [](const std::string& text) { return TestHashLibrary().Hash(text); }, [] {});
    const PathHash stored = TestHashLibrary().Hash(HashedText("data/menu.xml"));
    EXPECT_EQ(window_->pStrHash->GetValue(), HexText8(stored));
    EXPECT_EQ(ResolveEntryName(base, stored), "data/menu.xml");
}

TEST_F(GuiHashCalculator, UpdatesOnEveryStrokeAndEmptiesWhenCleared) {
    Type("ab");
    EXPECT_EQ(window_->pStrHash->GetValue(), ExpectedDigits("ab"));
    window_->pHashString->Remove(1, 2);
    EXPECT_EQ(window_->pStrHash->GetValue(), ExpectedDigits("a"));
    window_->pHashString->Clear();
    // Not the hash of ".\" alone.
    EXPECT_EQ(window_->pStrHash->GetValue(), "");
}

} // namespace
} // namespace gritwheel::test
