#include "Interruption.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace gritwheel {

namespace {
enum SlotState : int { kFree, kFilling, kInUse };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = AT_FDCWD;
    char name[PATH_MAX] = {};
};

// More than the files one run has in flight at a time.
std::array<Slot, 32> registry;

extern "C" void RemoveNamesAndEnd(int signalNumber) {
    const int savedError = errno;
    for (Slot& slot : registry) {
        if (slot.state.load(std::memory_order_acquire) == kInUse) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
    // The handler was installed to run once: the signal, re-raised, now takes its default
    // action as soon as the handler returns, so the parent sees the usual status.
    ::raise(signalNumber);
    errno = savedError;
}

void CatchUnlessIgnored(int signalNumber) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = RemoveNamesAndEnd;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signalNumber, &action, nullptr);
}
} // namespace

void PrepareForInterruption() {
    // Beyond the limit, write fails with EFBIG and the run reports it like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        CatchUnlessIgnored(signalNumber);
    }
}

void RegisteredTemporaryName::Register(int folder, const std::string& name) noexcept {
    Release();
    if (name.size() >= PATH_MAX) {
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
