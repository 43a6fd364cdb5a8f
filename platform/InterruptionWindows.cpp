#include "Interruption.h"
#include "TemporaryNameRegistry.h"

#include <utility>
#include <windows.h>

namespace gritwheel {

namespace {
// Names are whole paths here.
void RemoveName(int, const char* name) noexcept {
    DeleteFileA(name);
}

void PauseBriefly() noexcept {
    Sleep(1);
}

// Runs on a thread of its own; the temporary files are shared for deletion, so deleting them
// marks them to go when the program's handles close as it ends.
BOOL WINAPI RemoveNamesAndEnd(DWORD event) {
    StopRegisteringAndRemoveNames(RemoveName, PauseBriefly);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // Ended at once with the status Windows gives an interrupted program; Wine's default
        // handler ends with 0, which a script would take for success. Nothing of the writing
        // thread's work is finished on the way out.
        TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    }
    return FALSE; // the default handler ends the program
}
} // namespace

void PrepareForInterruption() {
    SetConsoleCtrlHandler(RemoveNamesAndEnd, TRUE);
}

std::thread StartThreadWithoutStopSignals(std::function<void()> work) {
    return std::thread(std::move(work));
}

} // namespace gritwheel
