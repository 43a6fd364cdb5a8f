#include "WantedHashes.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace gritwheel {

namespace {
// The list is made unique whenever it has doubled since, from this many on.
constexpr std::size_t kFirstCompaction = 1 << 16;

bool BitOf(const std::uint64_t* table, PathHash hash) {
    return ((table[hash / 64] >> (hash % 64)) & 1) != 0;
}
} // namespace

WantedHashes::WantedHashes(std::size_t bitTableFrom)
    : bitTableFrom_(bitTableFrom), compactAt_(kFirstCompaction) {}

void WantedHashes::Add(PathHash hash) {
    if (table_) {
        std::uint64_t& word = table_[static_cast<std::ptrdiff_t>(hash / 64)];
        const std::uint64_t bit = std::uint64_t{1} << (hash % 64);
        tableCount_ += (word & bit) == 0 ? 1 : 0;
        word |= bit;
        return;
    }
    list_.push_back(hash);
    // Kept once each as they come, so that memory follows the distinct hashes and not the
    // entries an archive declares.
    if (list_.size() >= compactAt_) {
        Compact();
    }
}

void WantedHashes::Settle() {
    if (!table_) {
        SortUnique();
        if (list_.size() > bitTableFrom_) {
            MoveToTable();
        }
    }
}

void WantedHashes::SortUnique() {
    std::sort(list_.begin(), list_.end());
    list_.erase(std::unique(list_.begin(), list_.end()), list_.end());
}

void WantedHashes::Compact() {
    SortUnique();
    // The list may double before it is compacted again: past half the switch point it would
    // pass it.
    if (2 * list_.size() > bitTableFrom_) {
        MoveToTable();
        return;
    }
    compactAt_ = std::max(kFirstCompaction, 2 * list_.size());
    list_.reserve(compactAt_);
}

void WantedHashes::MoveToTable() {
    // Zeroed pages from the system, which are not written: a table of few hashes touches few
    // of them.
    std::uint64_t* const words =
        static_cast<std::uint64_t*>(std::calloc(kHashBitTableWords, sizeof(std::uint64_t)));
    if (words == nullptr) {
        throw std::bad_alloc();
    }
    table_ = std::shared_ptr<std::uint64_t[]>(words, [](std::uint64_t* p) { std::free(p); });
    for (const PathHash hash : list_) {
        table_[static_cast<std::ptrdiff_t>(hash / 64)] |= std::uint64_t{1} << (hash % 64);
    }
    tableCount_ = list_.size();
    list_ = {};
}

bool WantedHashes::Contains(PathHash hash) const {
    return table_ ? BitOf(table_.get(), hash)
                  : std::binary_search(list_.begin(), list_.end(), hash);
}

void WantedHashes::Remove(const std::unordered_set<PathHash>& hashes) {
    if (!table_) {
        std::erase_if(list_, [&](PathHash value) { return hashes.contains(value); });
        return;
    }
    for (const PathHash hash : hashes) {
        if (BitOf(table_.get(), hash)) {
            table_[static_cast<std::ptrdiff_t>(hash / 64)] &= ~(std::uint64_t{1} << (hash % 64));
            --tableCount_;
        }
    }
}

} // namespace gritwheel
