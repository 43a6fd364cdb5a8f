#pragma once

#include <exception>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace gritwheel::testing {

// The message of the `Error` that `work` throws. When it throws nothing, or another error, a
// text that says so, which no expected message matches.
template <class Error, class Work> std::string ThrownText(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const Error& error) {
        return error.what();
    } catch (const std::exception& other) {
        return std::string("(another error: ") + other.what() + ")";
    }
    return "(nothing thrown)";
}

inline ::testing::AssertionResult StartsWith(const std::string& text, const std::string& start) {
    if (text.starts_with(start)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << text << "\" does not start with \"" << start << "\"";
}

inline ::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" does not hold \"" << part << "\"";
}

} // namespace gritwheel::testing

// `statement` throws `Error` with exactly this message.
#define EXPECT_THROW_TEXT(statement, Error, text)                                                  \
    EXPECT_EQ(::gritwheel::testing::ThrownText<Error>([&] { statement; }), text)
// `statement` throws `Error` whose message starts with `start`.
#define EXPECT_THROW_TEXT_START(statement, Error, start)                                           \
    EXPECT_TRUE(::gritwheel::testing::StartsWith(                                                  \
        ::gritwheel::testing::ThrownText<Error>([&] { statement; }), start))
