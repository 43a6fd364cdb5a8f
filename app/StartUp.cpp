#include "StartUp.h"

#include "AppTexts.h"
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
std::optional<HashLibrary> BindHashLibrary(const std::string& libraryPath) {
    try {
        return HashLibrary(libraryPath);
    } catch (const HashLibraryError& error) {
        wxMessageDialog box(nullptr, DisplayText(error.what()), kAppTitle,
                            wxOK | wxICON_ERROR | wxCENTRE);
        box.ShowModal();
        return std::nullopt;
    }
}
} // namespace

TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::string& archivePath) {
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
    if (!archivePath.empty()) {
        main->CallAfter([main, archivePath] { main->OpenGivenArchive(archivePath); });
    }
    return main;
}

TpMain* StartProgramAt(const std::function<ProgramPlace()>& findPlace,
                       const std::string& archivePath) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    ProgramPlace place;
    if (!GuardHandler(nullptr, [&] { place = findPlace(); })) {
        return nullptr;
    }
    return StartProgram(place.Folder, place.LibraryPath, archivePath);
}

TpMain* StartProgramBesideItself(const std::string& archivePath) {
    return StartProgramAt(
        [] {
            return ProgramPlace{ProgramFolder(), HashLibrary::PathBesideProgram()};
        },
        archivePath);
}

std::string TakeArchiveArgument(int& argc, char** argv) {
    if (argc < 2) {
        return {};
    }
    std::string archive = argv[1];
    // argv[argc] is the closing null, which moves down with the rest.
    std::copy(argv + 2, argv + argc + 1, argv + 1);
    --argc;
    return archive;
}

} // namespace gritwheel
