#include "StandardOutput.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <windows.h>

namespace gritwheel::cli {

bool ReopenClosedStandardDescriptors() {
    // Files are opened as handles of their own here, so none can take standard output's place.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output == nullptr || output == INVALID_HANDLE_VALUE;
}

void WriteToStandardOutput(std::string_view bytes) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(output, bytes.data(), count, &written, nullptr)) {
            throw StandardOutputError(LastWindowsError());
        }
        if (written == 0) {
            throw StandardOutputError(WindowsError(ERROR_DISK_FULL));
        }
        bytes.remove_prefix(written);
    }
}

std::error_code ClosedOutputError() {
    return WindowsError(ERROR_INVALID_HANDLE);
}

bool StandardErrorIsTerminal() {
    // Only a console has a mode; a pipe or a file does not.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace gritwheel::cli
