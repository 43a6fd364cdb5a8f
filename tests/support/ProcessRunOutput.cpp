#include "ProcessRun.h"

#include <string>
#include <string_view>
#include <utility>

namespace gritwheel::testing {

// The whole of a child's standard output, on either system.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& folder, const ChildSetup& setup) {
    std::string out;
    ProcessResult result =
        RunProcessReadingOutput(program, args, folder, setup, [&out](std::string_view piece) {
            out += piece;
            return true;
        });
    result.Out = std::move(out);
    return result;
}

} // namespace gritwheel::testing
