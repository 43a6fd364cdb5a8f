#include "StartUp.h"

#include "AppTexts.h"
#include "DisplayText.h"
#include "StandardErrorBox.h"
#include "WindowPlacement.h"
#include "hashlib/HashLibrary.h"
#include "platform/ProgramFolder.h"
#include "uAbout.h"
#include "uMain.h"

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

TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath) {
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
    return main;
}

TpMain* StartProgramAt(const std::function<ProgramPlace()>& findPlace) {
    wxTheApp->SetAppDisplayName(kAppTitle);
    ProgramPlace place;
    if (!GuardHandler(nullptr, [&] { place = findPlace(); })) {
        return nullptr;
    }
    return StartProgram(place.Folder, place.LibraryPath);
}

TpMain* StartProgramBesideItself() {
    return StartProgramAt([] {
        return ProgramPlace{ProgramFolder(), HashLibrary::PathBesideProgram()};
    });
}

} // namespace gritwheel
