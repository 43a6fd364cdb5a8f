// The interruption handler's clean-up, called as the handler calls it. Each case runs in a child
// of its own: once stopped, a process registers no name again.
#include "platform/TemporaryNameRegistry.h"

#include "platform/Interruption.h"
#include "support/CoreFixture.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gritwheel {
namespace {

using testing::NamesIn;
using testing::TempFolder;

std::atomic<int> pauses{0};
std::atomic<bool> creationMayEnd{false};

void Unlink(int folder, const char* name) noexcept {
    ::unlinkat(folder, name, 0);
}

// Each pause lets the other thread's creation go on, as time would.
void CountedPause() noexcept {
    ++pauses;
    creationMayEnd = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Create(int folder, const char* name) {
    const int descriptor = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        throw std::runtime_error(std::string("cannot create ") + name);
    }
    ::close(descriptor);
}

struct OpenFolder {
    explicit OpenFolder(const TempFolder& folder)
        : descriptor(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() { ::close(descriptor); }
    int descriptor;
};

// A creation under way on another thread when the stop comes is waited for, so that its file
// is removed once it exists.
TEST(TemporaryNameRegistryTest, WaitsForACreationUnderWayOnAnotherThread) {
    const TempFolder folder;
    const testing::ChildReport report = testing::RunInChild([&] {
        const OpenFolder open(folder);
        std::atomic<bool> registered{false};
        std::atomic<bool> created{false};
        std::thread writer([&] {
            RegisteredTemporaryName name;
            name.Register(open.descriptor, "under-way.tmp");
            registered = true;
            while (!creationMayEnd) {
                std::this_thread::yield();
            }
            Create(open.descriptor, "under-way.tmp");
            name.Created();
            created = true;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1)); // held until the end
            }
        });
        writer.detach();
        while (!registered) {
            std::this_thread::yield();
        }
        StopRegisteringAndRemoveNames(Unlink, CountedPause);
        // A clean-up that did not wait would see the file only now.
        creationMayEnd = true;
        while (!created) {
            std::this_thread::yield();
        }
        return std::string(pauses > 0 ? "waited" : "did not wait") +
               ", left: " + std::to_string(NamesIn(folder.Path()).size());
    });
    EXPECT_EQ(report.Text, "waited, left: 0");
}

// The handler may interrupt the very thread that is creating: it cannot wait for it, and
// removes the name at once.
TEST(TemporaryNameRegistryTest, RemovesACreationOfItsOwnThreadWithoutWaiting) {
    const TempFolder folder;
    const testing::ChildReport report = testing::RunInChild([&] {
        const OpenFolder open(folder);
        RegisteredTemporaryName created;
        created.Register(open.descriptor, "created.tmp");
        Create(open.descriptor, "created.tmp");
        created.Created();
        RegisteredTemporaryName interrupted;
        interrupted.Register(open.descriptor, "interrupted.tmp");
        Create(open.descriptor, "interrupted.tmp");
        StopRegisteringAndRemoveNames(Unlink, CountedPause);
        return "pauses: " + std::to_string(pauses.load()) +
               ", left: " + std::to_string(NamesIn(folder.Path()).size());
    });
    EXPECT_EQ(report.Text, "pauses: 0, left: 0");
}

// Older files kept aside have a part of the table of their own: once it is full Register says
// so, the files being written still find room, and the clean-up removes every kept-aside name.
TEST(TemporaryNameRegistryTest, AFullPartForKeptAsideFilesIsSaidAndEveryNameInItIsRemoved) {
    const TempFolder folder;
    const testing::ChildReport report = testing::RunInChild([&] {
        const OpenFolder open(folder);
        // The registry points at kept-aside names: they stay while registered.
        std::vector<std::string> names(kRoomForKeptAsideNames);
        std::vector<RegisteredTemporaryName> kept(kRoomForKeptAsideNames);
        std::size_t registered = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            names[i] = "kept-" + std::to_string(i) + ".tmp";
            // Files under a few of the names are enough to see them go.
            if (i % 1024 == 0) {
                Create(open.descriptor, names[i].c_str());
            }
            if (kept[i].Register(open.descriptor, names[i], NameUse::KeptAside)) {
                kept[i].Created();
                ++registered;
            }
        }
        const std::string beyondName = "beyond.tmp";
        RegisteredTemporaryName beyond;
        const bool beyondRegistered =
            beyond.Register(open.descriptor, beyondName, NameUse::KeptAside);
        RegisteredTemporaryName inFlight;
        const bool inFlightRegistered = inFlight.Register(open.descriptor, "in-flight.tmp");
        Create(open.descriptor, "in-flight.tmp");
        inFlight.Created();
        // A name let go makes room again; its file stays.
        kept.front().Release();
        const std::string againName = "kept-again.tmp";
        RegisteredTemporaryName again;
        const bool againRegistered = again.Register(open.descriptor, againName, NameUse::KeptAside);
        Create(open.descriptor, "kept-again.tmp");
        again.Created();
        StopRegisteringAndRemoveNames(Unlink, CountedPause);
        return "kept " + std::to_string(registered) + ", beyond " +
               (beyondRegistered ? "registered" : "refused") + ", in flight " +
               (inFlightRegistered ? "registered" : "refused") + ", again " +
               (againRegistered ? "registered" : "refused") +
               ", left: " + std::to_string(NamesIn(folder.Path()).size());
    });
    // The one let go stays, as the ordinary clean-up's to remove.
    EXPECT_EQ(report.Text, "kept " + std::to_string(kRoomForKeptAsideNames) +
                               ", beyond refused, in flight registered, again registered, left: 1");
}

// The stop signals reach the thread that waits on the writers, never a writer in the middle of a
// file; the thread that starts one keeps its own mask.
TEST(StopSignalsTest, AThreadStartedWithoutThemBlocksThemAndItsStarterDoesNot) {
    const auto blocked = [] {
        sigset_t mask;
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        std::string text;
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            text += sigismember(&mask, signalNumber) == 1 ? "1" : "0";
        }
        return text;
    };
    const std::string before = blocked();
    std::string inThread;
    StartThreadWithoutStopSignals([&] { inThread = blocked(); }).join();
    EXPECT_EQ(inThread, "111");
    EXPECT_EQ(blocked(), before);
}

} // namespace
} // namespace gritwheel
