#include "StringHarvester.h"

#include <algorithm>

namespace gritwheel {

namespace {
constexpr std::array<bool, 256> PathBytes() {
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c) {
        table[static_cast<std::size_t>(c)] = true;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        table[static_cast<std::size_t>(c)] = true;
        table[static_cast<std::size_t>(c - 'a' + 'A')] = true;
    }
    for (const char c : std::string_view("_-./\\~$#@+!&%[]{}")) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kPathBytes = PathBytes();

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

bool IsPathByte(unsigned char byte) {
    return kPathBytes[byte];
}

bool LooksLikePath(std::string_view run) {
    return run.size() >= StringHarvester::kShortest && run.size() <= StringHarvester::kLongest &&
           std::any_of(run.begin(), run.end(), IsLetter) &&
           run.find_first_of("./\\") != std::string_view::npos;
}

void StringHarvester::Extend(Run& run, char c) {
    if (run.TooLong) {
        return;
    }
    if (run.Text.size() == kLongest) {
        run.TooLong = true;
        run.Text.clear();
        return;
    }
    run.Text += c;
}

void StringHarvester::End(Run& run) {
    if (!run.TooLong && LooksLikePath(run.Text)) {
        sink_(run.Text);
    }
    run.Text.clear();
    run.TooLong = false;
}

void StringHarvester::Feed(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++position_) {
        const unsigned char byte = bytes[i];
        const bool pathByte = kPathBytes[byte];
        if (pathByte) {
            Extend(narrow_, static_cast<char>(byte));
        } else if (!narrow_.Text.empty() || narrow_.TooLong) {
            End(narrow_);
        }
        // This byte completes the code unit that began one byte earlier, and begins another.
        const std::size_t completing = (position_ + 1) & 1;
        const int low = lowByte_[completing];
        if (low >= 0) {
            Run& run = wide_[completing];
            if (byte == 0 && kPathBytes[static_cast<unsigned char>(low)]) {
                Extend(run, static_cast<char>(low));
            } else if (!run.Text.empty() || run.TooLong) {
                End(run);
            }
            lowByte_[completing] = -1;
        }
        lowByte_[position_ & 1] = byte;
    }
}

void StringHarvester::Finish() {
    End(narrow_);
    End(wide_[0]);
    End(wide_[1]);
    lowByte_ = {-1, -1};
    position_ = 0;
}

} // namespace gritwheel
