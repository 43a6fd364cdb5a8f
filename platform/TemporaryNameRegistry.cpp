#include "TemporaryNameRegistry.h"

#include "Interruption.h"

#include <array>
#include <cstring>

namespace gritwheel {

namespace {
enum SlotState : int { kFree, kFilling, kInUse };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[kLongestRegisteredName + 1] = {};
};

// More than the files one run has in flight at a time.
std::array<Slot, 32> registry;
} // namespace

void RemoveRegisteredNames(RemoveName remove) noexcept {
    for (Slot& slot : registry) {
        if (slot.state.load(std::memory_order_acquire) == kInUse) {
            remove(slot.folder, slot.name);
        }
    }
}

void RegisteredTemporaryName::Register(int folder, const std::string& name) noexcept {
    Release();
    if (name.size() > kLongestRegisteredName) {
        return;
    }
    for (std::size_t index = 0; index < registry.size(); ++index) {
        int expected = kFree;
        if (registry[index].state.compare_exchange_strong(expected, kFilling)) {
            registry[index].folder = folder;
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
