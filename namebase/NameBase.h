#pragma once

#include "HashKeys.h"
#include "NameList.h"
#include "platform/PathHash.h"

#include <functional>
#include <string>
#include <string_view>

namespace gritwheel {

// Hashes a NUL-free text through the outside routine.
using HashRoutine = std::function<PathHash(const std::string& text)>;
// Told after every step of a build or a load (a record hashed, the new base in place); the
// front end decides what to do meanwhile.
using StepDone = std::function<void()>;

struct NameBase {
    NameList Lines;
    HashKeys Keys;
};

// The list file's place below a program folder that ends in the path separator.
std::string ListFilePathIn(const std::string& programFolder);

// The text the base hashes for a line, and the calculator for a typed text: ".\" + text.
std::string HashedText(std::string_view pathText);

// Hashes every line in order into the index; every line is a record.
HashKeys BuildHashKeys(const NameList& lines, const HashRoutine& hash, const StepDone& stepDone);

// The heap bytes the base holds: the list's bytes and line starts and the index's slots.
std::size_t BytesHeld(const NameBase& base);

// Reads the list file and builds its keys; returns the record count. When the file cannot be
// opened the base is emptied and CannotOpenFile goes on to the caller.
std::size_t LoadNameBase(NameBase& base, const std::string& listPath, const HashRoutine& hash,
                         const StepDone& stepDone);

// The first line with this hash, or "__Unknown/" + its eight digits.
std::string ResolveEntryName(const NameBase& base, PathHash hash);
inline constexpr std::string_view kUnknownEntryFolder = "__Unknown/";
std::string UnknownEntryName(PathHash hash);
// The same into `name`, which keeps its room.
void UnknownEntryNameInto(PathHash hash, std::string& name);

// The hash calculator: the eight digits of the hash of ".\" + text, or empty for an empty text.
std::string HashCalculatorText(const HashRoutine& hash, const std::string& text);

} // namespace gritwheel
