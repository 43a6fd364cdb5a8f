#include "Interruption.h"
#include "TemporaryNameRegistry.h"

#include <windows.h>

namespace gritwheel {

namespace {
// Names are whole paths here.
void RemoveName(int, const char* name) noexcept {
    DeleteFileA(name);
}

// Runs on a thread of its own; the temporary files are shared for deletion, so deleting them
// marks them to go when the program's handles close as it ends.
BOOL WINAPI RemoveNamesAndEnd(DWORD) {
    RemoveRegisteredNames(RemoveName);
    return FALSE; // the default handler ends the program
}
} // namespace

void PrepareForInterruption() {
    SetConsoleCtrlHandler(RemoveNamesAndEnd, TRUE);
}

} // namespace gritwheel
