#include "NewFile.h"

#include <charconv>
#include <utility>

namespace gritwheel {

OlderFile::OlderFile(std::string name, FileIdentity replacement) noexcept
    : name_(std::move(name)), replacement_(replacement) {}

OlderFile::OlderFile(std::string name, std::string hidden, std::unique_ptr<const std::string> path,
                     FileIdentity replacement, RegisteredTemporaryName registered) noexcept
    : name_(std::move(name)), hidden_(std::move(hidden)), path_(std::move(path)),
      replacement_(replacement), registered_(std::move(registered)) {}

void OlderFile::LetGo() noexcept {
    registered_.Release();
    path_.reset();
}

NewFile::~NewFile() {
    if (!committed_) {
        Discard();
    }
}

std::optional<std::uint64_t> MakerOfTemporaryName(std::string_view name) {
    constexpr std::string_view kStart = ".xpac-";
    constexpr std::string_view kEnd = ".tmp";
    if (!name.starts_with(kStart) || !name.ends_with(kEnd)) {
        return std::nullopt;
    }
    const std::string_view numbers =
        name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    // Both numbers exactly as the names are made: digits only, no sign, no blank, nothing after,
    // and no leading zero. A process number is never 0.
    const auto writtenNumber = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
               (text[0] != '0' || text.size() == 1);
    };
    const std::string_view process = numbers.substr(0, dash);
    if (!writtenNumber(process) || process == "0" || !writtenNumber(numbers.substr(dash + 1))) {
        return std::nullopt;
    }
    std::uint64_t maker = 0;
    const auto [end, error] =
        std::from_chars(process.data(), process.data() + process.size(), maker);
    if (error != std::errc() || end != process.data() + process.size()) {
        return std::nullopt;
    }
    return maker;
}

} // namespace gritwheel
