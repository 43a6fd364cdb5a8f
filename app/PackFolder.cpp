#include "PackFolder.h"

#include "AppTexts.h"
#include "DisplayText.h"
#include "EventPump.h"
#include "TpBar.h"
#include "pack/PackRun.h"
#include "platform/CountWithNoun.h"
#include "platform/PathParts.h"
#include "xpac/OutputNames.h"

#include <filesystem>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace gritwheel {

namespace {
// Keeps references to the window, bar and pump, which must outlive the run. Both callbacks ask Due
// before building any text, so the caption and panel change only when events are about to run and
// can paint them.
class WindowProgress : public PackProgress {
public:
    WindowProgress(wxFrame& window, TpBar& bar, EventPump& pump, std::string caption)
        : window_(window), bar_(bar), pump_(pump), caption_(std::move(caption)) {}

    void Compared(std::uint32_t done, std::uint32_t count) override {
        if (pump_.Due()) {
            window_.SetTitle(DisplayText(caption_ + " [" + std::to_string(done) + "/" +
                                         std::to_string(count) + "]"));
            bar_.SetPanelText(1, "Comparing");
            pump_.RunPendingEvents();
        }
    }
    void Written(std::uint64_t done, std::uint64_t total) override {
        if (pump_.Due()) {
            // Whole KiB, rounded down: 1536 of 4096 bytes shows as [1/4 KiB].
            window_.SetTitle(DisplayText(caption_ + " [" + std::to_string(done / 1024) + "/" +
                                         std::to_string(total / 1024) + " KiB]"));
            bar_.SetPanelText(1, "Writing");
            pump_.RunPendingEvents();
        }
    }

private:
    wxFrame& window_;
    TpBar& bar_;
    EventPump& pump_;
    std::string caption_;
};

// Puts the caption and panel 1 back as they were, on every way out of the pack, a refusal or a
// failure too.
class ShownRun {
public:
    ShownRun(wxFrame& window, TpBar& bar)
        : window_(window), bar_(bar), caption_(window.GetTitle()), panel_(bar.PanelText(1)) {}
    ~ShownRun() {
        window_.SetTitle(caption_);
        bar_.SetPanelText(1, panel_);
    }
    ShownRun(const ShownRun&) = delete;
    ShownRun& operator=(const ShownRun&) = delete;

private:
    wxFrame& window_;
    TpBar& bar_;
    wxString caption_;
    wxString panel_;
};

// What names the first of several; one alone needs nothing.
std::string TheFirst(std::size_t count) {
    return count == 1 ? "" : "the first ";
}

std::string SummaryText(const PackSummary& summary) {
    std::string text;
    for (const std::string& count : EntryCountTexts(summary)) {
        text += count + "\n";
    }
    text += CountWithNoun(summary.BytesWritten, "byte", "bytes") + " written";
    if (!summary.LeftOut.empty()) {
        text += "\n\nLeft out, naming no entry: " +
                CountWithNoun(summary.LeftOut.size(), "file", "files") + ", " +
                TheFirst(summary.LeftOut.size()) + "\"" + summary.LeftOut.front() + "\"";
    }
    if (!summary.Unread.empty()) {
        // Links are never followed: what they point to may not be the mod's to give away.
        text += "\n\nLeft out, links and special files, never followed or read: " +
                (summary.Unread.size() == 1 ? "" : std::to_string(summary.Unread.size()) + ", ") +
                TheFirst(summary.Unread.size()) + UnreadTexts(summary).front();
    }
    if (!summary.AddedHashing.empty()) {
        text += "\n" + summary.AddedHashing;
    }
    for (const std::string& updated : summary.Updated) {
        text += "\nComputed anew: " + updated;
    }
    return text;
}
} // namespace

std::string FolderOfferedFor(const std::string& originalPath, const UnpackedTree& last) {
    std::error_code error;
    const bool lastArchive =
        !last.Root.empty() &&
        (originalPath == last.Archive ||
         std::filesystem::equivalent(std::filesystem::path(originalPath),
                                     std::filesystem::path(last.Archive), error));
    std::string folder = lastArchive ? last.Root : OutRoot(originalPath);
    folder.pop_back(); // the separator
    return folder;
}

bool PackFolderRun(wxFrame& window, TpBar& bar, const NameBase& base, const HashRoutine& hash,
                   EventPump& pump, const UnpackedTree& last,
                   const std::function<wxString()>& chosenPath) {
    const auto chosen = [&chosenPath](const auto& dialog) {
        return chosenPath ? chosenPath() : dialog.GetPath();
    };
    wxFileDialog original(&window, "Original archive", "", "",
                          wxString("XPAC archives (*.xpac)|") + kArchivePattern,
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (original.ShowModal() != wxID_OK) {
        return false;
    }
    const wxString originalText = chosen(original);
    const std::string originalPath = PathBytes(originalText);
    wxDirDialog folder(&window, "Folder to pack", PathText(FolderOfferedFor(originalPath, last)),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (folder.ShowModal() != wxID_OK) {
        return false;
    }
    const wxString folderText = chosen(folder);
    wxFileName suggested(originalText);
    suggested.SetName(suggested.GetName() + "-packed");
    wxFileDialog target(&window, "New archive", suggested.GetPath(), suggested.GetFullName(),
                        "XPAC archives (*.xpac)|*.xpac", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (target.ShowModal() != wxID_OK) {
        return false;
    }
    const std::string newPath = PathBytes(chosen(target));
    const PackSummary summary = [&] {
        const ShownRun shownRun(window, bar);
        WindowProgress progress(window, bar, pump,
                                std::string(kAppTitle) + " - [" + FilePart(newPath) + "]");
        return PackArchive({originalPath, PathBytes(folderText), newPath, false, false}, base, hash,
                           progress);
    }();
    // The caption names the last unpacked archive again; the box names the new one.
    wxMessageDialog box(&window, DisplayText(FilePart(newPath) + ":\n" + SummaryText(summary)),
                        "Information", wxOK | wxICON_INFORMATION | wxCENTRE);
    box.ShowModal();
    return true;
}

} // namespace gritwheel
