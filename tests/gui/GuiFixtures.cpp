#include "GuiFixtures.h"

#include "app/StartUp.h"
#include "app/TpBar.h"
#include "namebase/NameBase.h"
#include "support/FileContents.h"

#include <wx/app.h>
#include <wx/toplevel.h>

namespace gritwheel::test {

long IconOf(const ShownBox& box) {
    return box.Style & (wxICON_ERROR | wxICON_INFORMATION | wxICON_WARNING | wxICON_QUESTION);
}

const HashLibrary& TestHashLibrary() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    return library;
}

ProgramFolderFixture::ProgramFolderFixture() {
    std::filesystem::create_directory(Root() / "Projects");
}

namespace {
std::vector<testing::TempFolder>& FoldersToRemove() {
    static std::vector<testing::TempFolder> folders;
    return folders;
}
} // namespace

// The GTK file chooser keeps reading the folder it was given after its window is gone and
// stops on a box of its own if the folder has vanished; so the folders stay until wx is done.
ProgramFolderFixture::~ProgramFolderFixture() {
    FoldersToRemove().push_back(std::move(folder_));
}

void RemoveTestFolders() {
    FoldersToRemove().clear();
}

std::string ProgramFolderFixture::FolderText() const {
    return Root().string() + "/";
}

void ProgramFolderFixture::WriteList(const std::string& content) const {
    WriteBytes("Projects/FileNames.list", content);
}

std::filesystem::path
ProgramFolderFixture::WriteArchive(const std::string& fileName,
                                   const std::vector<std::string>& paths) const {
    std::vector<BuiltEntry> entries;
    for (const std::string& path : paths) {
        const std::string data = path + "!";
        entries.push_back({TestHashLibrary().Hash(HashedText(path)), data,
                           static_cast<std::uint32_t>(data.size()), 0});
    }
    return WriteBytes(fileName, BuildArchive(entries, false));
}

std::filesystem::path ProgramFolderFixture::WriteBytes(const std::string& fileName,
                                                       const std::string& bytes) const {
    const std::filesystem::path path = Root() / fileName;
    testing::WriteFile(path, bytes);
    return path;
}

void ProgramFolderFixture::WriteHugeList() const {
    // Not resize_file: mingw's refuses a size beyond the disk's free space, which a sparse file
    // does not need.
    testing::WriteSparseFile((Root() / "Projects" / "FileNames.list").string(),
                             std::uint64_t{4} << 40, {});
}

bool MainWindowShown() {
    for (const wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<const TpMain*>(window) != nullptr && window->IsShown()) {
            return true;
        }
    }
    return false;
}

TpMain* StartWindow(const ProgramFolderFixture& folder, std::vector<ShownBox>& boxes) {
    TpMain* window = nullptr;
    // Only a missing list shows a box here; the box is optional so both cases share this.
    wxTEST_DIALOG(window = StartProgram(folder.FolderText(), GRITWHEEL_HASH_LIBRARY),
                  ExpectBox(boxes).Optional());
    return window;
}

void CloseWindow(TpMain* window) {
    if (window != nullptr && !wxPendingDelete.Member(window)) {
        delete window;
    }
    wxTheApp->ProcessPendingEvents();
}

int ExpectOpenDialog::OnInvoked(wxFileDialog* dialog) const {
    shown_->Title = dialog->GetMessage().utf8_string();
    shown_->Wildcard = dialog->GetWildcard().utf8_string();
    shown_->Directory = dialog->GetDirectory().utf8_string();
    shown_->Path = dialog->GetPath().utf8_string();
    shown_->FileName = dialog->GetFilename().utf8_string();
    shown_->Style = dialog->GetWindowStyle();
    return answer_;
}

void OpenArchive(TpMain& window, const std::string& path, std::vector<ShownBox>& boxes) {
    window.ChosenPath = [path] { return wxString::FromUTF8(path); };
    ShownFileDialog dialog;
    wxCommandEvent click(wxEVT_MENU, window.Open1->GetId());
    wxTEST_DIALOG(window.Open1Click(click), ExpectOpenDialog(wxID_OK, dialog), ExpectBox(boxes));
}

wxString PanelText(const TpMain& window, int panel) {
    return window.pBar->PanelText(panel);
}

} // namespace gritwheel::test
