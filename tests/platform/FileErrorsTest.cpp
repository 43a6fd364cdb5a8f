#include "platform/FileErrors.h"

#include "xpac/MessageText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace gritwheel {
namespace {

TEST(FileErrorsTest, FileMessagesQuoteThePathAndGiveTheReasonWithoutItsPeriod) {
    const CannotOpenFile open("/some/where/list.txt", ENOENT);
    const CannotCreateFile create("/out/a.bin", EISDIR);
    EXPECT_EQ(std::string(open.what()),
              "Cannot open file \"/some/where/list.txt\". " + SystemReason(ENOENT));
    EXPECT_EQ(std::string(create.what()),
              "Cannot create file \"/out/a.bin\". " + SystemReason(EISDIR));
    for (const int error : {ENOENT, EISDIR, EACCES, ENOSPC, EFBIG, ENOTDIR}) {
        const std::string reason = SystemReason(error);
        ASSERT_FALSE(reason.empty()) << error;
        EXPECT_NE(reason.back(), '.') << error;
        EXPECT_NE(reason.back(), ' ') << error;
        EXPECT_NE(reason.back(), '\n') << error;
    }
    // The error box adds exactly one period.
    const std::string shown = WithClosingPeriod(open.what());
    EXPECT_EQ(shown.back(), '.');
    EXPECT_NE(shown[shown.size() - 2], '.');
}

TEST(FileErrorsTest, StreamErrorsCarryTheirFixedTexts) {
    EXPECT_STREQ(StreamReadError().what(), "Stream read error");
    EXPECT_STREQ(StreamWriteError().what(), "Stream write error");
}

} // namespace
} // namespace gritwheel
