// Starts the desktop program on the build's own folder, unpacks an archive as File > Open does
// and saves the main window and the About box as PNG files, for the pictures in docs/. With
// FIND_PNG it then unpacks an archive of its own beside ARCHIVE, whose menu names entries the
// list lacks, and saves Tools > Find Names with what it found. With BROWSER_PNG it then browses
// ARCHIVE, with a folder chosen and a filter typed, and saves the browser window.
// Usage: screenshot_driver PROGRAM_FOLDER ARCHIVE MAIN_PNG ABOUT_PNG [FIND_PNG [BROWSER_PNG]]
#include "DriverWindow.h"
#include "ScreenPicture.h"
#include "app/TpBrowser.h"
#include "app/TpReport.h"
#include "app/uAbout.h"
#include "app/uFindNames.h"
#include "app/uMain.h"
#include "hashlib/HashLibrary.h"
#include "namebase/NameBase.h"
#include "tools/ArchiveBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/timer.h>

namespace {

void Settle() {
    for (int turn = 0; turn < 20; ++turn) {
        wxTheApp->Yield(true);
        wxMilliSleep(25);
    }
}

// Reads the window's pixels back from the display: what the X server shows is what the
// picture holds, title-bar-less as Xvfb has no window manager.
bool SaveWindow(wxWindow* window, const wxString& path) {
    Settle();
    const wxRect rect = window->GetScreenRect();
#ifdef __WXMSW__
    // Under Wine the controls paint a while after the frame; everything is drawn anew first.
    window->Refresh();
    window->Update();
    for (int turn = 0; turn < 4; ++turn) {
        Settle();
    }
    return gritwheel::test::SaveScreenPicture(rect, path);
#else
    const wxString command =
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"", rect.width,
                         rect.height, rect.x, rect.y, path);
    return std::system(command.utf8_str()) == 0;
#endif
}

// Whatever modal dialog of this kind is up, or null.
template <typename Dialog> Dialog* ShownDialog() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog != nullptr && dialog->IsModal()) {
            return dialog;
        }
    }
    return nullptr;
}

// An archive whose menu names three entries that the demo list lacks.
std::string FindNamesArchive(const gritwheel::HashLibrary& library) {
    const auto hash = [&](const char* path) { return library.Hash(gritwheel::HashedText(path)); };
    const std::string menu = "<menu><car file=\"data/cars/pickup_rust.dds\"/>"
                             "<track sky=\"data/tracks/quarry/sky.dds\"/>"
                             "<sound file=\"sound/horn.wav\"/></menu>\n";
    return gritwheel::BuildArchive({{hash("data/menu.xml"), menu, 0, 0},
                                    {hash("data/cars/pickup_rust.dds"), "DDS ", 0, 0},
                                    {hash("data/tracks/quarry/sky.dds"), "DDS ", 0, 0},
                                    {hash("sound/horn.wav"), "RIFF", 0, 0}},
                                   false);
}

bool SaveFindNames(TpMain* window, const std::string& folder, const wxString& archive,
                   const wxString& path) {
#ifdef _WIN32
    const gritwheel::HashLibrary library(folder + "GritwheelLib.dll");
#else
    const gritwheel::HashLibrary library(folder + "libGritwheelLib.so");
#endif
    {
        std::ofstream out(archive.fn_str(), std::ios::binary);
        out << FindNamesArchive(library);
    }
    window->ChosenPath = [archive] { return archive; };
    wxCommandEvent open(wxEVT_MENU, window->Open1->GetId());
    {
        wxTEST_DIALOG(window->Open1Click(open), wxExpectModal<wxFileDialog>(archive),
                      wxExpectModal<wxMessageDialog>(wxID_OK));
    }
    bool ok = false;
    wxTimer shot;
    shot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        TpFindNames* dialog = ShownDialog<TpFindNames>();
        if (dialog == nullptr) {
            shot.StartOnce(100);
            return;
        }
        ok = SaveWindow(dialog, path);
        dialog->EndModal(wxID_CANCEL);
    });
    shot.StartOnce(700);
    wxCommandEvent find(wxEVT_MENU, window->FindNames1->GetId());
    window->FindNames1Click(find);
    return ok;
}

bool SaveBrowser(TpMain* window, const std::string& archive, const wxString& path) {
    TpBrowser* browser = gritwheel::OpenBrowser(*window, archive);
    browser->SetSize(browser->FromDIP(wxSize(860, 520)));
    browser->Move(0, 0);
    if (const wxTreeItemId data = browser->ItemOfFolder("data"); data.IsOk()) {
        browser->pTree->SelectItem(data);
    }
    browser->pBelow->SetValue(true);
    // The text event shows the folder and below through the filter.
    browser->pFilter->SetValue(".dds");
    browser->SelectAll();
    browser->pEntries->SetFocus();
    const bool ok = SaveWindow(browser, path);
    delete browser;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const char* const usage =
        "screenshot_driver PROGRAM_FOLDER ARCHIVE MAIN_PNG ABOUT_PNG [FIND_PNG [BROWSER_PNG]]";
    TpMain* window =
        gritwheel::test::StartAndUnpack(argc, argv, argc >= 6 && argc <= 7 ? argc : 5, usage);
    if (window == nullptr) {
        return 1;
    }
    window->pHashString->SetValue("data/menu.xml");
    window->pReport->SetFocus();
    bool ok = SaveWindow(window, wxString::FromUTF8(argv[3]));

    // The box is drawn once its modal loop has run for a while; a timer fires inside that loop.
    wxTimer shot;
    shot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ok = SaveWindow(window->pAbout, wxString::FromUTF8(argv[4])) && ok;
        window->pAbout->EndModal(wxID_OK);
    });
    shot.StartOnce(700);
    wxCommandEvent about(wxEVT_MENU, window->About1->GetId());
    window->About1Click(about);
    if (argc >= 6) {
        const wxString archive =
            wxFileName(wxString::FromUTF8(argv[2])).GetPathWithSep() + "find-names.xpac";
        ok = SaveFindNames(window, argv[1], archive, wxString::FromUTF8(argv[5])) && ok;
    }
    if (argc == 7) {
        ok = SaveBrowser(window, argv[2], wxString::FromUTF8(argv[6])) && ok;
    }
    delete window;
    wxEntryCleanup();
    return ok ? 0 : 1;
}
