#include "TemporaryNameRegistry.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace gritwheel {

namespace {
enum SlotState : int {
    kFree,
    kFilling,  // the name is being written
    kCreating, // the name is complete; its file may be about to appear
    kInUse,    // the file exists under the name
    kRemoving, // taken by the interruption handler, for good
    kRemoved,  // and its name removed
};

// A name of a file in flight, copied in.
struct FileSlot {
    std::atomic<int> state{kFree};
    // Read by the handler before it takes the slot, while another thread may refill it.
    std::atomic<std::thread::id> owner;
    int folder = -1;
    char name[kLongestRegisteredName + 1] = {};
};
// A name of an older file kept aside, held by its owner as long as it is registered.
struct KeptAsideSlot {
    std::atomic<int> state{kFree};
    std::atomic<std::thread::id> owner;
    int folder = -1;
    const char* name = nullptr;
};
static_assert(std::atomic<std::thread::id>::is_always_lock_free, "a signal handler reads it");

std::array<FileSlot, kRoomForFilesInFlight> filesInFlight;
std::array<KeptAsideSlot, kRoomForKeptAsideNames> keptAside;
// Where the next search for a free kept-aside slot starts, so that it rarely meets taken ones.
std::atomic<std::size_t> nextKeptAside{0};

// A registration's slot number runs over both tables, the files in flight first.
std::atomic<int>& StateOf(int slot) {
    const auto index = static_cast<std::size_t>(slot);
    return index < filesInFlight.size() ? filesInFlight[index].state
                                        : keptAside[index - filesInFlight.size()].state;
}

std::atomic<bool> stopping{false};

[[noreturn]] void WaitForTheEnd() noexcept {
    // The interruption handler ends the program as soon as it has removed the names.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// The handler's part for one slot. Every access is sequentially consistent: a registration that
// the handler sees still filling sees `stopping` once it is complete, and gives up.
template <class SlotOfEitherKind>
void RemoveNameOf(SlotOfEitherKind& slot, RemoveName remove, PauseBriefly pause,
                  int& pausesLeft) noexcept {
    // The thread id comes from pthread_self, which a signal handler may call.
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        int state = slot.state.load();
        if (state == kFree || state == kFilling || state == kRemoving || state == kRemoved) {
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
            slot.state.store(kRemoved);
            return;
        }
    }
}
} // namespace

void StopRegisteringAndRemoveNames(RemoveName remove, PauseBriefly pause) noexcept {
    stopping.store(true);
    int pausesLeft = kMostPausesForCreations;
    for (auto& slot : filesInFlight) {
        RemoveNameOf(slot, remove, pause, pausesLeft);
    }
    for (auto& slot : keptAside) {
        RemoveNameOf(slot, remove, pause, pausesLeft);
    }
}

RegisteredTemporaryName::RegisteredTemporaryName(RegisteredTemporaryName&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

RegisteredTemporaryName&
RegisteredTemporaryName::operator=(RegisteredTemporaryName&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

namespace {
void Fill(FileSlot& slot, int folder, const std::string& name) noexcept {
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
}

void Fill(KeptAsideSlot& slot, int folder, const std::string& name) noexcept {
    slot.folder = folder;
    slot.name = name.c_str();
}

// Takes a free slot of `table` for the name, searching from `first` round the table; its
// number in the table, or -1 when every slot is taken.
template <class Table>
int ClaimFreeSlot(Table& table, std::size_t first, int folder, const std::string& name) noexcept {
    for (std::size_t step = 0; step < table.size(); ++step) {
        const std::size_t index = (first + step) % table.size();
        auto& slot = table[index];
        int expected = kFree;
        if (slot.state.load(std::memory_order_relaxed) != kFree ||
            !slot.state.compare_exchange_strong(expected, kFilling)) {
            continue;
        }
        slot.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        Fill(slot, folder, name);
        slot.state.store(kCreating);
        if (stopping.load()) {
            slot.state.store(kFree);
            WaitForTheEnd();
        }
        return static_cast<int>(index);
    }
    return -1;
}
} // namespace

bool RegisteredTemporaryName::Register(int folder, const std::string& name, NameUse use) noexcept {
    Release();
    if (use == NameUse::FileInFlight && name.size() <= kLongestRegisteredName) {
        slot_ = ClaimFreeSlot(filesInFlight, 0, folder, name);
    } else if (use == NameUse::KeptAside) {
        const int taken = ClaimFreeSlot(
            keptAside, nextKeptAside.fetch_add(1, std::memory_order_relaxed), folder, name);
        slot_ = taken < 0 ? -1 : static_cast<int>(filesInFlight.size()) + taken;
    }
    if (slot_ < 0 && stopping.load()) {
        WaitForTheEnd();
    }
    return slot_ >= 0;
}

void RegisteredTemporaryName::Created() noexcept {
    if (slot_ >= 0) {
        int expected = kCreating;
        StateOf(slot_).compare_exchange_strong(expected, kInUse);
    }
}

void RegisteredTemporaryName::Release() noexcept {
    if (slot_ >= 0) {
        std::atomic<int>& slot = StateOf(slot_);
        // Left alone once the handler has taken it.
        int state = slot.load();
        while ((state == kCreating || state == kInUse) &&
               !slot.compare_exchange_weak(state, kFree)) {
        }
        // The handler on another thread may still be reading a kept-aside name, which its owner
        // is about to free.
        while (state == kRemoving && static_cast<std::size_t>(slot_) >= filesInFlight.size()) {
            std::this_thread::yield();
            state = slot.load();
        }
        slot_ = -1;
    }
}

} // namespace gritwheel
