#pragma once

#include <filesystem>
#include <string>

namespace gritwheel::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // Moved, the folder goes with the new owner, so that its removal can wait (see the window
    // tests' fixture).
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&&) = delete;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` ("/" between its parts) inside the folder, in the host's path form.
    std::string operator/(const std::string& name) const {
        return (path_ / std::filesystem::path(name).make_preferred()).string();
    }

private:
    std::filesystem::path path_;
};

} // namespace gritwheel::testing
