#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gritwheel {

class InputFile;

// What a stretch of data is, for how far its strings are trusted: strings inside media data
// (images, sounds, video, fonts) are mostly chance runs of bytes; text data also gives its words.
enum class DataKind { Media, Text, Binary };

DataKind KindOfData(std::string_view head, std::string_view tail);
// Reads what KindOfData needs of `size` bytes at `offset`.
DataKind KindOfRange(const InputFile& file, std::uint64_t offset, std::uint64_t size);

// The ends of a path after each of its separators, the file name last: "/a/b/c.png" gives
// "a/b/c.png", "b/c.png" and "c.png"; written with `separator`.
std::vector<std::string> PathEnds(std::string_view path, char separator);
// The folders of a path and their ends, each ending in `separator`: "a/b/c.png" gives "a/",
// "a/b/" and "b/".
std::vector<std::string> FolderEnds(std::string_view path, char separator);

// The bare words of a text (runs of letters, digits, "_" and "-" of 2 to 64 bytes with a letter)
// and its quoted strings (between two " or two ' on one line, 1 to 255 bytes, with a letter).
void CollectWords(std::string_view text, const std::function<void(std::string_view)>& word,
                  const std::function<void(std::string_view)>& quoted);

} // namespace gritwheel
