#include "Interruption.h"
#include "TemporaryNameRegistry.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace gritwheel {

namespace {
void RemoveName(int folder, const char* name) noexcept {
    ::unlinkat(folder, name, 0);
}

void PauseBriefly() noexcept {
    const timespec millisecond{0, 1000000};
    ::nanosleep(&millisecond, nullptr);
}

extern "C" void RemoveNamesAndEnd(int signalNumber) {
    const int savedError = errno;
    StopRegisteringAndRemoveNames(RemoveName, PauseBriefly);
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
    // The flag is the sign bit of the int field on glibc.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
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

std::thread StartThreadWithoutStopSignals(std::function<void()> work) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stopSignals, signalNumber);
    }
    // The new thread takes the mask it starts with; one that arrives meanwhile waits for this
    // thread's mask to come back.
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    struct MaskBack {
        const sigset_t& mask;
        ~MaskBack() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } maskBack{previous};
    return std::thread(std::move(work));
}

} // namespace gritwheel
