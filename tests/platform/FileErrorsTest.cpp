/*
 * Checks the texts and codes that file errors carry. An error code goes into an exception, which
 * puts the path and the system's reason into its message and hands the code back through Code().
 * The reason must come without a closing period, because WithClosingPeriod adds one when the
 * message is shown. Stream errors differ: their text is fixed and the reason is found only through
 * the code.
 */
#include "platform/FileErrors.h"

#include "xpac/MessageText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace gritwheel {
namespace {

TEST(FileErrorsTest, FileMessagesQuoteThePathAndGiveTheReasonWithoutItsPeriod) {
    const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
    const std::error_code folder = std::make_error_code(std::errc::is_a_directory);
    const CannotOpenFile open("/some/where/list.txt", missing);
    const CannotCreateFile create("/out/a.bin", folder);
    EXPECT_EQ(std::string(open.what()),
              "Cannot open file \"/some/where/list.txt\". " + SystemReason(missing));
    EXPECT_EQ(std::string(create.what()),
              "Cannot create file \"/out/a.bin\". " + SystemReason(folder));
    // Comparing with std::errc tests the meaning of the code, so callers need not know its
    // category.
    EXPECT_EQ(open.Code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(create.Code(), std::errc::is_a_directory);
    for (const std::errc error : {std::errc::no_such_file_or_directory, std::errc::is_a_directory,
                                  std::errc::permission_denied, std::errc::no_space_on_device,
                                  std::errc::file_too_large, std::errc::not_a_directory}) {
        const std::string reason = SystemReason(std::make_error_code(error));
        // Must stop the test here, since back() on an empty string is undefined.
        ASSERT_FALSE(reason.empty()) << static_cast<int>(error);
        EXPECT_NE(reason.back(), '.') << reason;
        EXPECT_NE(reason.back(), ' ') << reason;
        EXPECT_NE(reason.back(), '\n') << reason;
    }
    // The error box adds exactly one period.
    const std::string shown = WithClosingPeriod(open.what());
    EXPECT_EQ(shown.back(), '.');
    // The character before the last would be a period too if the reason had kept its own.
    EXPECT_NE(shown[shown.size() - 2], '.');
}

// An errno value is read as the C library's, wherever it is raised: on Windows the system's
// own code of the same number means something else (28 is "The printer is out of paper").
TEST(FileErrorsTest, AnErrnoValueGivesTheCLibrarysReasonOnEverySystem) {
    const struct {
        std::errc error;
        std::string expected;
    } rows[] = {
        {std::errc::no_space_on_device, std::generic_category().message(ENOSPC)},
        {std::errc::permission_denied, std::generic_category().message(EACCES)},
        {std::errc::file_too_large, std::generic_category().message(EFBIG)},
    };
    // Each value goes in by two ways, through an exception's code and as a plain errno number, and
    // both must give the same reason. The expected text is trimmed as well, since SystemReason
    // leaves off the closing period that a library message may have.
    for (const auto& row : rows) {
        const StreamWriteError error(std::make_error_code(row.error));
        EXPECT_EQ(error.Code(), row.error);
        EXPECT_EQ(SystemReason(error.Code()), TrimmedReason(row.expected));
        EXPECT_EQ(SystemReason(ErrnoError(static_cast<int>(row.error))),
                  TrimmedReason(row.expected));
    }
}

TEST(FileErrorsTest, StreamErrorsCarryTheirFixedTexts) {
    EXPECT_STREQ(StreamReadError().what(), "Stream read error");
    EXPECT_STREQ(StreamWriteError().what(), "Stream write error");
    // Without a code given, Code() is the empty error code, which tests as false. Giving one, as
    // the next check does, leaves the text unchanged.
    EXPECT_FALSE(StreamReadError().Code());
    EXPECT_STREQ(StreamWriteError(std::make_error_code(std::errc::no_space_on_device)).what(),
                 "Stream write error");
}

} // namespace
} // namespace gritwheel
