#include "app/StandardErrorBox.h"

#include "GuiFixtures.h"
#include "app/AppTexts.h"
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <wx/app.h>

namespace gritwheel::test {
namespace {

struct GuardCase {
    const char* Name;
    std::function<void()> Throw;
    const char* Shown;
};

void PrintTo(const GuardCase& guardCase, std::ostream* out) {
    *out << guardCase.Name;
}

class GuiGuardHandler : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuiGuardHandler, EndsTheHandlerAndShowsTheErrorBox) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::vector<ShownBox> boxes;
    bool carriedOn = false;
    wxTEST_DIALOG(GuardHandler(nullptr,
                               [&] {
                                   GetParam().Throw();
                                   carriedOn = true;
                               }),
                  ExpectBox(boxes));
    EXPECT_FALSE(carriedOn);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, GetParam().Shown);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
    EXPECT_EQ(IconOf(boxes[0]), wxICON_ERROR);
}

TEST_P(GuiGuardHandler, AnErrorThatLeftAnUnguardedHandlerEndsInTheSameBox) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::vector<ShownBox> boxes;
    try {
        GetParam().Throw();
    } catch (...) {
        wxTEST_DIALOG(ShowErrorThatLeftAHandler(nullptr), ExpectBox(boxes));
    }
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].Message, GetParam().Shown);
    EXPECT_EQ(boxes[0].Caption, kAppTitle);
}

TEST(GuiGuardHandler, AnExceptionThatIsNoStdExceptionGoesOnToTheCaller) {
    bool passedOn = false;
    try {
        throw 7;
    } catch (...) {
        try {
            ShowErrorThatLeftAHandler(nullptr);
        } catch (int) {
            passedOn = true;
        }
    }
    EXPECT_TRUE(passedOn);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, GuiGuardHandler,
    ::testing::Values(
        GuardCase{"FileError", [] { throw CannotOpenFile("/x/y.list", "gone"); },
                  "Cannot open file \"/x/y.list\". gone."},
        GuardCase{"StreamError", [] { throw StreamReadError(); }, "Stream read error."},
        GuardCase{"HashLibraryError", [] { throw HashLibraryError("no routine (lib.so)"); },
                  "no routine (lib.so)"},
        GuardCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."},
        GuardCase{"ArrayTooLarge", [] { throw std::bad_array_new_length(); }, "Out of memory."},
        GuardCase{"OtherException", [] { throw std::length_error("vector too long"); },
                  "vector too long."}),
    [](const ::testing::TestParamInfo<GuardCase>& row) { return row.param.Name; });

TEST(GuiGuardHandler, LetsAHandlerThatSucceedsRunToItsEnd) {
    bool ran = false;
    GuardHandler(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace gritwheel::test
