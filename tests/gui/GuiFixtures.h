#pragma once

#include "TestingHook.h"
#include "app/uMain.h"
#include "hashlib/HashLibrary.h"
#include "support/FileContents.h"
#include "support/Sanitizers.h"
#include "support/TempFolder.h"
#include "tools/ArchiveBuilder.h"

#include <filesystem>
#include <string>
#include <vector>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

namespace gritwheel::test {

// A message box as it was shown.
struct ShownBox {
    std::string Message;
    std::string Caption;
    long Style = 0;
    bool OwnerClosing = false;    // its owner was already on its way out
    bool MainWindowShown = false; // the main window was on screen behind it
};

bool MainWindowShown();

// Answers one message box with OK and keeps what it showed.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    explicit ExpectBox(std::vector<ShownBox>& shown) : shown_(&shown) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        shown_->push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string(),
                           box->GetMessageDialogStyle(),
                           box->GetParent() != nullptr && wxPendingDelete.Member(box->GetParent()),
                           MainWindowShown()});
        return wxID_OK;
    }

private:
    std::vector<ShownBox>* shown_;
};

long IconOf(const ShownBox& box);

// Under the address sanitizer an operator new that fails ends the process instead of throwing,
// so the tests that run out of memory on purpose cannot run there.
constexpr bool kFailedAllocationThrows = !testing::kAddressSanitizer;
#define SKIP_UNLESS_FAILED_ALLOCATION_THROWS()                                                     \
    if (!kFailedAllocationThrows) {                                                                \
        GTEST_SKIP() << "a failed allocation ends the process under the address sanitizer";        \
    }

// The hash library of the build tree.
const HashLibrary& TestHashLibrary();

// A fresh folder that plays the program's folder: Projects/FileNames.list lives below it.
class ProgramFolderFixture {
public:
    ProgramFolderFixture();
    ~ProgramFolderFixture();
    ProgramFolderFixture(const ProgramFolderFixture&) = delete;
    ProgramFolderFixture& operator=(const ProgramFolderFixture&) = delete;

    const std::filesystem::path& Root() const { return folder_.Path(); }
    // The folder with its closing separator, as the program passes it on.
    std::string FolderText() const;
    void WriteList(const std::string& content) const;
    // Writes an archive whose entries are named by these paths, each holding `path + "!"`.
    std::filesystem::path WriteArchive(const std::string& fileName,
                                       const std::vector<std::string>& paths) const;
    std::filesystem::path WriteBytes(const std::string& fileName, const std::string& bytes) const;
    // A list file of 4 TiB that holds no data: reading it whole asks for more memory than any
    // machine has.
    void WriteHugeList() const;

private:
    testing::TempFolder folder_;
};

// Removes the fixtures' folders; called once wx has shut down.
void RemoveTestFolders();

using testing::ReadFile;

// Starts the program as its main does, on the fixture's folder, answering the boxes shown.
TpMain* StartWindow(const ProgramFolderFixture& folder, std::vector<ShownBox>& boxes);
// Destroys the window and whatever it left to delete.
void CloseWindow(TpMain* window);

// What the open dialog was set to when it was shown.
struct ShownFileDialog {
    std::string Title;
    std::string Wildcard;
    std::string Directory;
    std::string Path;     // the path it offered
    std::string FileName; // the name it offered
    long Style = 0;
};

// Answers the open dialog with OK, or with Cancel, and keeps its settings.
class ExpectOpenDialog : public wxExpectModalBase<wxFileDialog, ExpectOpenDialog> {
public:
    ExpectOpenDialog(int answer, ShownFileDialog& shown) : answer_(answer), shown_(&shown) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override;

private:
    int answer_;
    ShownFileDialog* shown_;
};

// Answers a folder dialog with `answer`, and tells that it was shown when given where to.
class ExpectFolderDialog : public wxExpectModalBase<wxDirDialog, ExpectFolderDialog> {
public:
    explicit ExpectFolderDialog(int answer = wxID_OK, bool* shown = nullptr)
        : answer_(answer), shown_(shown) {}

protected:
    int OnInvoked(wxDirDialog*) const override {
        if (shown_ != nullptr) {
            *shown_ = true;
        }
        return answer_;
    }

private:
    int answer_;
    bool* shown_;
};

// File > Open with `path` chosen in the dialog; the run's one message box is kept in `boxes`.
void OpenArchive(TpMain& window, const std::string& path, std::vector<ShownBox>& boxes);

wxString PanelText(const TpMain& window, int panel);

} // namespace gritwheel::test
