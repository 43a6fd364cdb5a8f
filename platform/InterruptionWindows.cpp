#include "Interruption.h"

#include <array>
#include <cstring>
#include <windows.h>

namespace gritwheel {

namespace {
enum SlotState : int { kFree, kFilling, kInUse };

struct Slot {
    std::atomic<int> state{kFree};
    char name[MAX_PATH + 64] = {};
};

std::array<Slot, 32> registry;

// Runs on a thread of its own; the temporary files are shared for deletion, so deleting them
// marks them to go when the program's handles close as it ends.
BOOL WINAPI RemoveNamesAndEnd(DWORD) {
    for (Slot& slot : registry) {
        if (slot.state.load(std::memory_order_acquire) == kInUse) {
            DeleteFileA(slot.name);
        }
    }
    return FALSE; // the default handler ends the program
}
} // namespace

void PrepareForInterruption() {
    SetConsoleCtrlHandler(RemoveNamesAndEnd, TRUE);
}

void RegisteredTemporaryName::Register(int, const std::string& name) noexcept {
    Release();
    if (name.size() >= sizeof registry[0].name) {
        return;
    }
    for (std::size_t index = 0; index < registry.size(); ++index) {
        int expected = kFree;
        if (registry[index].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(registry[index].name, name.c_str(), name.size() + 1);
            registry[index].state.store(kInUse, std::memory_order_release);
            slot_ = static_cast<int>(index);
            return;
        }
    }
}

void RegisteredTemporaryName::Release() noexcept {
    if (slot_ >= 0) {
        registry[static_cast<std::size_t>(slot_)].state.store(kFree, std::memory_order_release);
        slot_ = -1;
    }
}

} // namespace gritwheel
