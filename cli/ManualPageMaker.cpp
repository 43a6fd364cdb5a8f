// Writes the companion's man page from its source and the option table, at build time.
#include "ManualPage.h"
#include "platform/Error.h"
#include "platform/NewFile.h"
#include "platform/WholeFile.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: xpac_man_page_maker SOURCE PAGE\n";
        return 2;
    }
    try {
        const std::string page = gritwheel::cli::ManualPage(gritwheel::ReadWholeFile(argv[1]));
        gritwheel::NewFile file(argv[2]);
        file.Write(page.data(), page.size());
        file.Commit();
    } catch (const gritwheel::Error& error) {
        std::cerr << "xpac_man_page_maker: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
