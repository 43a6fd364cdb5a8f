// xpac: the command-line companion of the desktop program, for batch work and scripts.
#include "CommandLine.h"
#include "Commands.h"
#include "platform/Interruption.h"

#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    using namespace gritwheel;
    using namespace gritwheel::cli;
    PrepareForInterruption();
    CommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "xpac: " << error.what() << "\nTry \"xpac --help\".\n";
        return 2;
    }
    if (line.Command == "help") {
        std::cout << kHelpText;
        return 0;
    }
    if (line.Command == "version") {
        std::cout << "xpac " << kVersionText << "\n";
        return 0;
    }
    std::optional<HashLibrary> library;
    try {
        library.emplace(HashLibrary::PathBesideProgram());
    } catch (const HashLibraryError& error) {
        std::cerr << error.what() << "\n";
        return 3;
    }
    if (line.Command == "unpack") {
        return RunUnpack(line, *library);
    }
    if (line.Command == "list") {
        return RunList(line, *library);
    }
    if (line.Command == "hash") {
        return RunHash(line, *library);
    }
    return RunNames(line, *library);
}
