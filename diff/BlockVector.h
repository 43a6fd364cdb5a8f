#pragma once

#include <cstddef>
#include <vector>

namespace gritwheel {

// A vector that grows by blocks of a fixed count: it holds its elements and at most one block
// more, and never moves them, where a doubling vector may hold three times its size while it
// moves into a larger one. For tables whose length is known only once they are read.
template <typename T> class BlockVector {
public:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(const T& value) {
        if (size_ == blocks_.size() * kBlock) {
            blocks_.emplace_back().reserve(kBlock);
        }
        blocks_.back().push_back(value);
        ++size_;
    }

    const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

} // namespace gritwheel
