#include "RangeCompare.h"

#include "platform/FileErrors.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gritwheel {

namespace {
constexpr std::size_t kWindow = std::size_t{1} << 20;
} // namespace

class RangeComparer::Window {
public:
    explicit Window(const InputFile& file) : file_(file), bytes_(kWindow) {}

    // Up to kWindow bytes from `offset` on, `count` of them at least; fewer only at the end of
    // the range asked for. Raises StreamReadError when the file ends first.
    const char* At(std::uint64_t offset, std::size_t count) {
        if (offset < start_ || offset + count > start_ + filled_) {
            filled_ = file_.ReadAt(offset, bytes_.data(), bytes_.size());
            start_ = offset;
            if (filled_ < count) {
                throw StreamReadError();
            }
        }
        return bytes_.data() + (offset - start_);
    }

private:
    const InputFile& file_;
    std::vector<char> bytes_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

RangeComparer::RangeComparer(const InputFile& oldFile, const InputFile& newFile)
    : old_(std::make_unique<Window>(oldFile)), new_(std::make_unique<Window>(newFile)) {}

RangeComparer::~RangeComparer() = default;

bool RangeComparer::Same(std::uint64_t oldOffset, std::uint64_t newOffset, std::uint64_t size) {
    for (std::uint64_t done = 0; done < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size - done));
        const char* oldBytes = old_->At(oldOffset + done, count);
        const char* newBytes = new_->At(newOffset + done, count);
        if (std::memcmp(oldBytes, newBytes, count) != 0) {
            return false;
        }
        done += count;
    }
    return true;
}

} // namespace gritwheel
