#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gritwheel::testing {

// Whole files, by the 8-bit path the tool's own file calls take; both throw when they cannot.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// The same for a path object, as the window and companion tests hold their paths.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// A sparse file of `size` bytes holding `pieces` at their offsets; cheap at any size.
void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces);

// An ASCII text as UTF-16LE bytes, as a program's wide strings hold it.
std::string Utf16(const std::string& text);

// Every entry (files and folders) directly in `folder`, by name, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

} // namespace gritwheel::testing
