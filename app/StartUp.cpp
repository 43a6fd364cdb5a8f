#include "StartUp.h"

#include "AppTexts.h"
#include "BoxText.h"
#include "DisplayText.h"
#include "StandardErrorBox.h"
#include "WindowPlacement.h"
#include "hashlib/HashLibrary.h"
#include "platform/ProgramFolder.h"
#include "uAbout.h"
#include "uMain.h"

#include <algorithm>
#include <optional>
#include <wx/app.h>
#include <wx/msgdlg.h>

namespace gritwheel {

namespace {
// Turns only HashLibraryError into an empty result; other exceptions go on to the caller.
std::optional<HashLibrary> BindHashLibrary(const std::string& libraryPath) {
    try {
        return HashLibrary(libraryPath);
    } catch (const HashLibraryError& error) {
        wxMessageDialog box(nullptr, FittedToScreen(DisplayText(error.what()), nullptr), kAppTitle,
                            wxOK | wxICON_ERROR | wxCENTRE);
        box.ShowModal();
        return std::nullopt;
    }
}
} // namespace

TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::vector<std::string>& archivePaths,
                     const std::vector<std::string>& browsedPaths) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    std::optional<HashLibrary> library = BindHashLibrary(libraryPath);
    if (!library) {
        return nullptr;
    }
    auto* main = new TpMain(std::move(*library), programFolder);
    main->pAbout = new TpAbout(main, programFolder);
    wxTheApp->SetTopWindow(main);
    CentreOnDesktop(*main);
    main->Show();
    main->pHashString->SetFocus();
    if (!archivePaths.empty()) {
        main->CallAfter([main, archivePaths] { main->OpenGivenArchives(archivePaths); });
    }
    if (!browsedPaths.empty()) {
        main->CallAfter([main, browsedPaths] { main->BrowseArchives(browsedPaths); });
    }
    return main;
}

TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::string& archivePath) {
    return StartProgram(programFolder, libraryPath,
                        archivePath.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{archivePath});
}

TpMain* StartProgramAt(const std::function<ProgramPlace()>& findPlace,
                       const std::vector<std::string>& archivePaths,
                       const std::vector<std::string>& browsedPaths) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    ProgramPlace place;
    if (!GuardHandler(nullptr, [&] { place = findPlace(); })) {
        return nullptr;
    }
    return StartProgram(place.Folder, place.LibraryPath, archivePaths, browsedPaths);
}

TpMain* StartProgramBesideItself(const std::vector<std::string>& archivePaths,
                                 const std::vector<std::string>& browsedPaths) {
    return StartProgramAt(
        [] {
            return ProgramPlace{ProgramFolder(), HashLibrary::PathBesideProgram()};
        },
        archivePaths, browsedPaths);
}

std::vector<std::string> TakeArchiveArguments(int& argc, char** argv) {
    // The paths are copied before argv changes, and min makes the range empty when argc is 0. With
    // argc 3, elements 1 and 2 are taken, argv[1] becomes null and argc becomes 1.
    std::vector<std::string> archives(argv + std::min(argc, 1), argv + argc);
    // argv[argc] is the closing null, which moves down behind the program's name.
    if (argc > 1) {
        argv[1] = argv[argc];
        argc = 1;
    }
    return archives;
}

GivenArchives ReadBrowseOption(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front() != "--browse") {
        return {arguments, {}};
    }
    return {{}, std::vector<std::string>(arguments.begin() + 1, arguments.end())};
}

} // namespace gritwheel
