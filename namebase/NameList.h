#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

class NameList;
NameList SplitLinesInPlace(std::string bytes);

// The lines of a list, packed: their bytes one after the other without the line breaks, and
// where each line starts. A list costs its bytes plus four bytes a line, so that a list of
// millions of short lines fits in little more than its file.
class NameList {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        Iterator() = default;
        Iterator(const NameList* list, std::size_t line) : list_(list), line_(line) {}
        std::string_view operator*() const { return (*list_)[line_]; }
        Iterator& operator++() {
            ++line_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++line_;
            return before;
        }
        bool operator==(const Iterator& other) const { return line_ == other.line_; }

    private:
        const NameList* list_ = nullptr;
        std::size_t line_ = 0;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;
    using value_type = std::string_view;

    NameList() = default;
    NameList(std::initializer_list<std::string_view> lines);
    explicit NameList(const std::vector<std::string>& lines);

    std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t line) const {
        const std::uint64_t start = StartOf(line);
        return {bytes_.data() + start, static_cast<std::size_t>(StartOf(line + 1) - start)};
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Adds the lines of `more` after this list's last line.
    void Append(const NameList& more);

    // The heap bytes the list holds: its text buffer and its line starts.
    std::size_t BytesHeld() const;

    friend bool operator==(const NameList& a, const NameList& b);
    friend NameList SplitLinesInPlace(std::string bytes);

private:
    std::uint64_t StartOf(std::size_t line) const {
        if (wraps_.empty()) {
            return starts_[line];
        }
        return HighPartOf(line) | starts_[line];
    }
    std::uint64_t HighPartOf(std::size_t line) const;
    // Records where line `line` starts, `start` never below the previous line's.
    void SetStart(std::size_t line, std::uint64_t start);

    std::string bytes_;
    // The low 32 bits of each line's start, and one more entry: the end of the last line.
    std::vector<std::uint32_t> starts_;
    // Starts rise with the line number, so the high bits are kept once per 4 GiB: the first
    // line whose start lies at or beyond each multiple of 4 GiB, in order.
    std::vector<std::size_t> wraps_;
};

} // namespace gritwheel
