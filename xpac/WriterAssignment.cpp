#include "WriterAssignment.h"

#include "platform/PathParts.h"

#include <algorithm>

namespace gritwheel {

namespace {
char Folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
        return '\x80';
    }
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a, a character at a time, so that a key and the keys it starts with hash in one pass.
constexpr std::uint64_t kHashStart = 14695981039346656037u;
std::uint64_t HashOn(std::uint64_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
}

// A file's own cost beside its bytes: its creation.
constexpr std::uint64_t kCostOfAFile = 64 * 1024;
} // namespace

std::string FolderKey(const std::string& entryFolder) {
    std::string key;
    key.reserve(entryFolder.size() + 1);
    std::size_t start = 0;
    while (start < entryFolder.size()) {
        std::size_t end = start;
        while (end < entryFolder.size() && !EndsFolderPart(entryFolder[end])) {
            ++end;
        }
        const std::size_t length = end - start;
        if (length != 0 && !(length == 1 && entryFolder[start] == '.')) {
            for (std::size_t at = start; at < end; ++at) {
                key += Folded(entryFolder[at]);
            }
            key += '/';
        }
        start = end + 1;
    }
    return key;
}

WriterAssignment::WriterAssignment(unsigned writers) : load_(std::max(writers, 1u), 0) {}

WriterAssignment::Choice WriterAssignment::For(const std::string& entryFolder,
                                               const std::string& fileName, std::uint64_t size) {
    Choice choice;
    const std::string folder = FolderKey(entryFolder);
    auto found = writerOfFolder_.find(folder);
    if (found == writerOfFolder_.end()) {
        // A new folder goes to the writer with the least work so far.
        const auto least = std::min_element(load_.begin(), load_.end());
        found = writerOfFolder_.emplace(folder, static_cast<unsigned>(least - load_.begin())).first;
        std::uint64_t above = kHashStart;
        for (const char c : folder) {
            above = HashOn(above, c);
            if (c != '/') {
                continue;
            }
            if (files_.contains(above)) {
                choice.AfterAllBefore = true;
            }
            folders_.insert(above);
        }
    }
    choice.Writer = found->second;
    load_[choice.Writer] += kCostOfAFile + size;

    std::uint64_t fileHash = kHashStart;
    for (const char c : folder) {
        fileHash = HashOn(fileHash, c);
    }
    for (const char c : fileName) {
        fileHash = HashOn(fileHash, Folded(c));
    }
    fileHash = HashOn(fileHash, '/');
    if (folders_.contains(fileHash)) {
        choice.AfterAllBefore = true;
    }
    files_.insert(fileHash);
    return choice;
}

} // namespace gritwheel
