// xpac: the command-line companion of the desktop program, for batch work and scripts.
#include "CommandLineParser.h"
#include "CommandTable.h"
#include "ErrorReport.h"
#include "ExitStatus.h"
#include "HelpText.h"
#include "StandardOutput.h"
#include "platform/Interruption.h"
#include "xpac/Version.h"

#include <iostream>
#include <new>
#include <optional>

namespace {

using namespace gritwheel;
using namespace gritwheel::cli;

// `running` is set to the command once its line has been read, for the status of a failure.
ExitStatus RunCompanion(const std::vector<std::string>& args, StandardOutput& out,
                        const CommandDefinition*& running) {
    CommandLine line;
    try {
        line = ParseCommandLine(args);
    } catch (const UsageError& error) {
        PrintLines(std::string(error.what()) + "\nTry \"xpac --help\".");
        return ExitStatusFor(error);
    }
    if (line.Command == "help") {
        out << (line.HelpSubject.empty() ? HelpText() : CommandHelpText(line.HelpSubject));
        return ExitStatus::Completed;
    }
    if (line.Command == "version") {
        out << std::string("xpac ") + kVersionText + "\n";
        return ExitStatus::Completed;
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
        return ExitStatusFor(error);
    }
    running = FindCommand(line.Command);
    return running->Run(line, *library, out);
}

ExitStatus FailureStatus(const CommandDefinition* running, const std::exception& failure) {
    return running != nullptr ? FailureStatusOf(*running, failure) : ExitStatusFor(failure);
}

// A failure that ends the program: the output so far first, then why.
int Fail(StandardOutput& out, const CommandDefinition* running, const std::exception& failure,
         const std::string& message) {
    try {
        PrintErrorAfterOutput(out, message);
    } catch (const StandardOutputError& error) {
        PrintError(error.what());
    }
    return ProcessStatus(FailureStatus(running, failure));
}

} // namespace

int main(int argc, char** argv) {
    PrepareForInterruption();
    bool outputClosed = false;
    try {
        outputClosed = ReopenClosedStandardDescriptors();
    } catch (const Error& error) {
        PrintError(error.what());
        return ProcessStatus(ExitStatusFor(error));
    }
    StandardOutput out(outputClosed);
    const CommandDefinition* running = nullptr;
    try {
        const ExitStatus status =
            RunCompanion(std::vector<std::string>(argv + 1, argv + argc), out, running);
        out.Flush();
        return ProcessStatus(status);
    } catch (const StandardOutputError& error) {
        PrintError(error.what());
        return ProcessStatus(FailureStatus(running, error));
    } catch (const std::bad_alloc& error) {
        return Fail(out, running, error, kOutOfMemoryText);
    } catch (const Error& error) {
        return Fail(out, running, error, error.what());
    } catch (const std::exception& error) {
        return Fail(out, running, error, error.what());
    }
}
