#include "NameList.h"

#include <algorithm>

namespace gritwheel {

NameList::NameList(std::initializer_list<std::string_view> lines) {
    std::size_t total = 0;
    for (const std::string_view line : lines) {
        total += line.size();
    }
    bytes_.reserve(total);
    starts_.resize(lines.size() + 1);
    std::size_t line = 0;
    for (const std::string_view text : lines) {
        SetStart(line++, bytes_.size());
        bytes_.append(text);
    }
    SetStart(line, bytes_.size());
}

NameList::NameList(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines) {
        total += line.size();
    }
    bytes_.reserve(total);
    starts_.resize(lines.size() + 1);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        SetStart(line, bytes_.size());
        bytes_.append(lines[line]);
    }
    SetStart(lines.size(), bytes_.size());
}

void NameList::Append(const NameList& more) {
    if (more.empty()) {
        return;
    }
    const std::size_t first = size();
    const std::uint64_t start = bytes_.size();
    bytes_.append(more.bytes_);
    starts_.resize(first + more.size() + 1);
    for (std::size_t line = 0; line <= more.size(); ++line) {
        SetStart(first + line, start + more.StartOf(line));
    }
}

std::size_t NameList::BytesHeld() const {
    return bytes_.capacity() + starts_.capacity() * sizeof(std::uint32_t) +
           wraps_.capacity() * sizeof(std::size_t);
}

bool operator==(const NameList& a, const NameList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::uint64_t NameList::HighPartOf(std::size_t line) const {
    const auto wrapsBefore = std::upper_bound(wraps_.begin(), wraps_.end(), line) - wraps_.begin();
    return static_cast<std::uint64_t>(wrapsBefore) << 32;
}

void NameList::SetStart(std::size_t line, std::uint64_t start) {
    // A loop because one long line can cross several multiples of 4 GiB; the next line is then
    // recorded once for each.
    while ((start >> 32) > wraps_.size()) {
        wraps_.push_back(line);
    }
    starts_[line] = static_cast<std::uint32_t>(start);
}

} // namespace gritwheel
