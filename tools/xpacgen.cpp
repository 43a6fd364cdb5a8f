// Makes XPAC archives for the demo, the tests and the benchmarks.
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"
#include "platform/ListFile.h"
#include "xpac/ArchiveBuilder.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

using namespace gritwheel;

int MakeDemo(const std::string& listPath, const std::string& outPath) {
    const HashLibrary library(HashLibrary::PathBesideProgram());
    std::vector<BuiltEntry> entries;
    for (const std::string& line : ReadListFile(listPath)) {
        if (line.empty()) {
            continue;
        }
        const std::string data = "Demo contents of " + line + "\n";
        entries.push_back({library.Hash(HashedText(line)), data,
                           static_cast<std::uint32_t>(data.size()), 0});
    }
    const std::string unlisted = "An entry whose path is not in the name list.\n";
    entries.push_back({library.Hash(HashedText("data/unlisted/secret.bin")), unlisted,
                       static_cast<std::uint32_t>(unlisted.size()), 0});
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << BuildArchive(entries, false);
    out.close();
    if (!out) {
        std::cerr << "xpacgen: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "demo") {
            return MakeDemo(args[1], args[2]);
        }
        std::cerr << "usage: xpacgen demo LIST ARCHIVE\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "xpacgen: " << error.what() << "\n";
        return 1;
    }
}
