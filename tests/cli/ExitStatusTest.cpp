// Each outcome and error the companion ends with, and the status it gives.
#include "cli/ExitStatus.h"

#include "cli/StandardOutput.h"
#include "cli/UsageError.h"
#include "hashlib/HashLibrary.h"
#include "platform/FileErrors.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <new>

namespace {

using gritwheel::cli::ExitStatus;
using gritwheel::cli::ExitStatusFor;

// Checks how errors and run outcomes turn into the companion's exit status. Each row of the error
// table raises one exception, which is caught as std::exception and passed to ExitStatusFor, then
// through ProcessStatus to the number the shell sees. Run outcomes go through the other overload
// of ExitStatusFor.
struct ErrorCase {
    const char* Label;
    std::function<void()> Raise;
    ExitStatus Status;
    int ProcessStatus;
};

TEST(ExitStatusTest, EachErrorEndsWithItsStatus) {
    const ErrorCase cases[] = {
        {"usage", [] { throw gritwheel::cli::UsageError("no command given"); },
         ExitStatus::UsageError, 2},
        {"hash library", [] { throw gritwheel::HashLibraryError("Cannot load"); },
         ExitStatus::NoHashLibrary, 3},
        {"file", [] { throw gritwheel::CannotOpenFile("a.xpac", gritwheel::ErrnoError(ENOENT)); },
         ExitStatus::Failed, 1},
        {"stream", [] { throw gritwheel::StreamWriteError(gritwheel::ErrnoError(ENOSPC)); },
         ExitStatus::Failed, 1},
        {"output", [] { throw gritwheel::cli::StandardOutputError(gritwheel::ErrnoError(EBADF)); },
         ExitStatus::Failed, 1},
        {"memory", [] { throw std::bad_alloc(); }, ExitStatus::Failed, 1},
    };
    for (const ErrorCase& c : cases) {
        try {
            // The throw happens inside this try, since the row holds a function and not an
            // exception. If it returns, the next line records a failure and the loop goes on to
            // the next row.
            c.Raise();
            ADD_FAILURE() << c.Label << ": nothing thrown";
        } catch (const std::exception& error) {
            // The reference has the static type std::exception, so the status must come from the
            // object's real type.
            EXPECT_EQ(ExitStatusFor(error), c.Status) << c.Label;
            EXPECT_EQ(gritwheel::cli::ProcessStatus(ExitStatusFor(error)), c.ProcessStatus)
                << c.Label;
        }
    }
}

TEST(ExitStatusTest, OnlyACompletedRunCompletes) {
    using gritwheel::RunOutcome;
    // Completed has to order below Failed, or the std::max below would let a good archive hide a
    // rejected one.
    EXPECT_EQ(ExitStatusFor(RunOutcome::Completed), ExitStatus::Completed);
    EXPECT_EQ(ExitStatusFor(RunOutcome::Rejected), ExitStatus::Failed);
    EXPECT_EQ(ExitStatusFor(RunOutcome::Failed), ExitStatus::Failed);
    // A command of several archives keeps the worst.
    EXPECT_EQ(std::max(ExitStatusFor(RunOutcome::Rejected), ExitStatusFor(RunOutcome::Completed)),
              ExitStatus::Failed);
}

} // namespace
