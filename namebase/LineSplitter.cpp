#include "LineSplitter.h"

#include <algorithm>
#include <cstring>

namespace gritwheel {

namespace {
// Calls visit(start, end) for each line of text[0, size) in order.
template <typename Visit> void ForEachLine(const char* text, std::size_t size, Visit visit) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        visit(start, end);
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}
} // namespace

NameList SplitLinesInPlace(std::string bytes) {
    const std::size_t size = std::min(bytes.size(), bytes.find('\0'));
    std::size_t lines = 0;
    ForEachLine(bytes.data(), size, [&](std::size_t, std::size_t) { ++lines; });
    NameList list;
    // Counted first, so that the starts take one allocation of their final size.
    list.starts_.resize(lines + 1);
    std::size_t line = 0;
    std::size_t packed = 0;
    ForEachLine(bytes.data(), size, [&](std::size_t start, std::size_t end) {
        list.SetStart(line++, packed);
        // Never ahead of the text still to read: lines only move towards the front.
        std::memmove(bytes.data() + packed, bytes.data() + start, end - start);
        packed += end - start;
    });
    list.SetStart(lines, packed);
    bytes.resize(packed);
    list.bytes_ = std::move(bytes);
    return list;
}

} // namespace gritwheel
