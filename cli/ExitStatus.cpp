#include "ExitStatus.h"

#include "UsageError.h"
#include "hashlib/HashLibrary.h"

namespace gritwheel::cli {

ExitStatus ExitStatusFor(RunOutcome outcome) {
    return outcome == RunOutcome::Completed ? ExitStatus::Completed : ExitStatus::Failed;
}

ExitStatus ExitStatusFor(const std::exception& error) {
    if (dynamic_cast<const UsageError*>(&error) != nullptr) {
        return ExitStatus::UsageError;
    }
    if (dynamic_cast<const HashLibraryError*>(&error) != nullptr) {
        return ExitStatus::NoHashLibrary;
    }
    // Any other exception, a StreamError or FileError included, counts as Failed.
    return ExitStatus::Failed;
}

} // namespace gritwheel::cli
