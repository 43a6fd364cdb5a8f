#pragma once

// POSIX only: children made with fork, and the limits and namespaces set inside them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace gritwheel::testing {

// What a child process reported: the text `work` returned, or "exception: " + the message of
// what it threw, or "ended by signal N".
struct ChildReport {
    bool Returned = false;
    std::string Text;
};
ChildReport RunInChild(const std::function<std::string()>& work);

// In a child only, each for the rest of its life; each throws when the system refuses.
enum class FileSizeSignal {
    Ignored,     // a write past the limit fails with EFBIG, as on a full disk
    AsInherited, // left as it is, for a program that must see to it itself
};
void LimitFileSize(std::uint64_t bytes, FileSizeSignal signal = FileSizeSignal::Ignored);
void LimitAddressSpace(std::uint64_t bytes);
void LimitOpenFiles(std::uint64_t count);

bool RunningAsRoot();
// Whether a child may take a mount namespace of its own (root with the right to mount).
bool ChildCanMount();
// In a child only: a mount namespace of its own, so that mounts end with the child.
void EnterPrivateMountNamespace();
// `inodes`, when not 0, also bounds the files and folders it may hold.
void MountSmallFileSystem(const std::string& folder, std::size_t bytes, std::size_t inodes = 0);
void MakeReadOnly(const std::string& folder);
// As the unprivileged user "nobody" for the rest of the child's life.
void BecomeNobody();
// The process's open file descriptors.
std::size_t OpenDescriptorCount();

} // namespace gritwheel::testing
