#pragma once

#include "HashKeys.h"
#include "NameList.h"
#include "platform/PathHash.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Reads several list files one after the other as one list, so that a hash two of them name
// resolves to the earlier list's line (a trusted list first, then one of guesses), and builds
// its keys; returns the record count. A list that cannot be read empties the base and its
// error goes on to the caller, as with LoadNameBase.
std::size_t LoadNameLists(NameBase& base, const std::vector<std::string>& listPaths,
                          const HashRoutine& hash, const StepDone& stepDone);

// The first line with this hash, or "__Unknown/" + its eight digits.
std::string ResolveEntryName(const NameBase& base, PathHash hash);
inline constexpr std::string_view kUnknownEntryFolder = "__Unknown/";
std::string UnknownEntryName(PathHash hash);
// The same into `name`, which keeps its room.
void UnknownEntryNameInto(PathHash hash, std::string& name);

// The hash calculator: the eight digits of the hash of ".\" + text, or empty for an empty text.
std::string HashCalculatorText(const HashRoutine& hash, const std::string& text);

} // namespace gritwheel
