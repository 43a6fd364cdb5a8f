// Writes a shell's completion script for the companion from its tables, at build time.
#include "ShellCompletion.h"
#include "platform/Error.h"
#include "platform/NewFile.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: xpac_completion_maker bash|zsh|fish FILE\n";
        return 2;
    }
    try {
        const std::string script = gritwheel::cli::ShellCompletion(argv[1]);
        gritwheel::NewFile file(argv[2]);
        file.Write(script.data(), script.size());
        file.Commit();
    } catch (const gritwheel::Error& error) {
        std::cerr << "xpac_completion_maker: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
