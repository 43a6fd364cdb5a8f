#include "StringHarvester.h"

#include "platform/AsciiText.h"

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

// Whether a run of path bytes is worth trying as a name.
bool LooksLikePath(std::string_view run) {
    return run.size() >= StringHarvester::kShortest && run.size() <= StringHarvester::kLongest &&
           std::any_of(run.begin(), run.end(), IsAsciiLetter) &&
           run.find_first_of("./\\") != std::string_view::npos;
}
} // namespace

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

void StringHarvester::EndNarrow(std::string_view lastPiece) {
    if (narrowLength_ <= kLongest) {
        if (narrowCarried_.empty()) {
            if (LooksLikePath(lastPiece)) {
                sink_(lastPiece);
            }
        } else {
            narrowCarried_ += lastPiece;
            if (LooksLikePath(narrowCarried_)) {
                sink_(narrowCarried_);
            }
        }
    }
    narrowCarried_.clear();
    narrowLength_ = 0;
}

void StringHarvester::Feed(const unsigned char* bytes, std::size_t count) {
    // Most bytes of binary data start no run: the checks below are ordered so that they cost a
    // table look-up and two predictable branches.
    std::size_t narrowStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        if (kPathBytes[byte]) {
            if (narrowLength_++ == 0) {
                narrowStart = i;
            }
        } else if (narrowLength_ != 0) {
            EndNarrow({reinterpret_cast<const char*>(bytes) + narrowStart, i - narrowStart});
        }
        // This byte completes the code unit that began with the byte before it.
        const std::size_t phase = (position_ + i + 1) & 1;
        Run& run = wide_[phase];
        if (byte == 0 && previous_ >= 0 && kPathBytes[static_cast<unsigned char>(previous_)]) {
            Extend(run, static_cast<char>(previous_));
        } else if (!run.Text.empty() || run.TooLong) {
            End(run);
        }
        previous_ = byte;
    }
    if (narrowLength_ != 0) {
        // The run goes on in the next piece; its bytes so far are kept while it may still fit.
        if (narrowLength_ <= kLongest) {
            narrowCarried_.append(reinterpret_cast<const char*>(bytes) + narrowStart,
                                  count - narrowStart);
        } else {
            narrowCarried_.clear();
        }
    }
    position_ += count;
}

void StringHarvester::Finish() {
    if (narrowLength_ != 0) {
        EndNarrow({});
    }
    End(wide_[0]);
    End(wide_[1]);
    previous_ = -1;
    position_ = 0;
}

} // namespace gritwheel
