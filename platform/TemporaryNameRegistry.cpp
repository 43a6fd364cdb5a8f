#include "TemporaryNameRegistry.h"

#include "WriterLimit.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace gritwheel {

namespace {
enum SlotState : int {
    kFree,
    kFilling,  // the name is being written
    kCreating, // the name is complete; its file may be about to appear
    kInUse,    // the file exists under the name
    kRemoving, // taken by the interruption handler, for good
};

struct Slot {
    std::atomic<int> state{kFree};
    // Read by the handler before it takes the slot, while another thread may refill it.
    std::atomic<std::thread::id> owner;
    int folder = -1;
    char name[kLongestRegisteredName + 1] = {};
};

// Each writer holds one name at a time; the rest is for the run's own thread and for callers
// that hold two files at once.
std::array<Slot, 2 * kMostWriters> registry;
static_assert(std::atomic<std::thread::id>::is_always_lock_free, "a signal handler reads it");

std::atomic<bool> stopping{false};

[[noreturn]] void WaitForTheEnd() noexcept {
    // The interruption handler ends the program as soon as it has removed the names.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// The handler's part for one slot. Every access is sequentially consistent: a registration that
// the handler sees still filling sees `stopping` once it is complete, and gives up.
void RemoveNameOf(Slot& slot, RemoveName remove, PauseBriefly pause, int& pausesLeft) noexcept {
    // The thread id comes from pthread_self, which a signal handler may call.
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        int state = slot.state.load();
        if (state == kFree || state == kFilling || state == kRemoving) {
            return;
        }
        // A creation interrupted by this very handler cannot go on until the handler returns.
        if (state == kCreating && slot.owner.load(std::memory_order_relaxed) != self &&
            pausesLeft > 0) {
            pause();
            --pausesLeft;
            continue;
        }
        // Taken, so that nobody reuses the slot while the name is read.
        if (slot.state.compare_exchange_strong(state, kRemoving)) {
            remove(slot.folder, slot.name);
            return;
        }
    }
}
} // namespace

void StopRegisteringAndRemoveNames(RemoveName remove, PauseBriefly pause) noexcept {
    stopping.store(true);
    int pausesLeft = kMostPausesForCreations;
    for (Slot& slot : registry) {
        RemoveNameOf(slot, remove, pause, pausesLeft);
    }
}

void RegisteredTemporaryName::Register(int folder, const std::string& name) noexcept {
    Release();
    if (name.size() <= kLongestRegisteredName) {
        for (std::size_t index = 0; index < registry.size(); ++index) {
            Slot& slot = registry[index];
            int expected = kFree;
            if (!slot.state.compare_exchange_strong(expected, kFilling)) {
                continue;
            }
            slot.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
            slot.folder = folder;
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.state.store(kCreating);
            if (stopping.load()) {
                slot.state.store(kFree);
                WaitForTheEnd();
            }
            slot_ = static_cast<int>(index);
            return;
        }
    }
    if (stopping.load()) {
        WaitForTheEnd();
    }
}

void RegisteredTemporaryName::Created() noexcept {
    if (slot_ >= 0) {
        int expected = kCreating;
        registry[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(expected, kInUse);
    }
}

void RegisteredTemporaryName::Release() noexcept {
    if (slot_ >= 0) {
        Slot& slot = registry[static_cast<std::size_t>(slot_)];
        // Left alone once the handler has taken it.
        for (int state = slot.state.load(); state == kCreating || state == kInUse;) {
            if (slot.state.compare_exchange_weak(state, kFree)) {
                break;
            }
        }
        slot_ = -1;
    }
}

} // namespace gritwheel
