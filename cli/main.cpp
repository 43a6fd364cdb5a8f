// xpac: the command-line companion of the desktop program, for batch work and scripts.
#include "CommandLine.h"
#include "Commands.h"
#include "ErrorReport.h"
#include "PackCommands.h"
#include "RecoveryCommands.h"
#include "StandardOutput.h"
#include "platform/Interruption.h"
#include "xpac/Version.h"

#include <iostream>
#include <new>
#include <optional>

namespace {

using namespace gritwheel;
using namespace gritwheel::cli;

int RunCompanion(const std::vector<std::string>& args, StandardOutput& out) {
    CommandLine line;
    try {
        line = ParseCommandLine(args);
    } catch (const UsageError& error) {
        std::cerr << "xpac: " << error.what() << "\nTry \"xpac --help\".\n";
        return 2;
    }
    if (line.Command == "help") {
        out << kHelpText;
        return 0;
    }
    if (line.Command == "version") {
        out << std::string("xpac ") + kVersionText + "\n";
        return 0;
    }
    if (line.Command == "info") {
        return RunInfo(line, out);
    }
    std::optional<HashLibrary> library;
    try {
        std::string path;
        try {
            path = HashLibrary::PathBesideProgram();
        } catch (const FileError& error) {
            // Without its own folder (no /proc in a bare chroot) the program cannot find it.
            throw HashLibraryError(std::string("Cannot load the hash library. ") + error.what());
        }
        library.emplace(path);
    } catch (const HashLibraryError& error) {
        PrintError(error.what());
        return 3;
    }
    if (line.Command == "unpack") {
        return RunUnpack(line, *library, out);
    }
    if (line.Command == "list") {
        return RunList(line, *library, out);
    }
    if (line.Command == "unknown") {
        return RunUnknown(line, *library, out);
    }
    if (line.Command == "discover") {
        return RunDiscover(line, *library, out);
    }
    if (line.Command == "pack") {
        return RunPack(line, *library, out);
    }
    if (line.Command == "hash") {
        return RunHash(line, *library, out);
    }
    return RunNames(line, *library, out);
}

// A failure that ends the program: the output so far first, then why.
int Fail(StandardOutput& out, const std::string& message) {
    try {
        PrintErrorAfterOutput(out, message);
    } catch (const StandardOutputError& error) {
        PrintError(error.what());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    PrepareForInterruption();
    bool outputClosed = false;
    try {
        outputClosed = ReopenClosedStandardDescriptors();
    } catch (const Error& error) {
        PrintError(error.what());
        return 1;
    }
    StandardOutput out(outputClosed);
    try {
        const int status = RunCompanion(std::vector<std::string>(argv + 1, argv + argc), out);
        out.Flush();
        return status;
    } catch (const StandardOutputError& error) {
        PrintError(error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        return Fail(out, kOutOfMemoryText);
    } catch (const Error& error) {
        return Fail(out, error.what());
    } catch (const std::exception& error) {
        return Fail(out, std::string("xpac: ") + error.what());
    }
}
