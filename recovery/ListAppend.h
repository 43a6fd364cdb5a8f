#pragma once

#include "Discovery.h"
#include "namebase/NameList.h"
#include "platform/Error.h"

#include <functional>
#include <string>
#include <vector>

namespace gritwheel {

// The list cannot take new lines at its end as it stands; the message says why.
class ListNotAppendable : public Error {
public:
    using Error::Error;
};

struct AppendChoice {
    std::vector<std::string> Names; // to add, in the order found
    std::size_t AlreadyThere = 0;   // names that are lines of the list already
    std::size_t Conflicts = 0;      // hashes whose names do not decide them: none is added
    std::size_t MadeLeftOut = 0;    // made names, left out without acceptMade
    std::size_t GuessesLeftOut = 0; // never added
    // The made names left out and the guesses that decide their hash, for a list of their own.
    std::vector<std::string> LeftOut;
};

// Which found names go into the list: the name that decides its hash, when it was seen or
// `acceptMade`, and is no guess; never one of several names of one standing for a hash.
AppendChoice ChooseNamesToAppend(const std::vector<FoundName>& found, const NameList& lines,
                                 bool acceptMade);

// Adds `names` as new lines at the end of the list file, every old byte kept, each new line
// ending as the file's first line does (CR LF, LF or CR; LF when it has none), after a line
// break for an old last line that lacks one. The new file takes the list's place by rename
// once it is complete, so a failure leaves the old list as it was. Raises CannotOpenFile,
// CannotCreateFile, the stream errors, and ListNotAppendable for a list that holds a NUL byte
// (its lines end there for the programs, so added lines would never be read).
// Appends by runs at once are serialised by a lock on the list, and the list is read under it:
// a name another run added meanwhile is not added again. Returns how many names were added.
// With `createMissing` a list that is not there starts empty.
// The list is refused as PlaceOfListToWrite refuses it.
std::size_t AppendLinesToList(const std::string& listPath, const std::vector<std::string>& names,
                              bool createMissing = false);

// Where the list at `listPath` is written: every link followed, also one to a list still to be
// made. Refuses at once, without waiting on it, a list that cannot be written as it stands
// (ListNotAppendable): a FIFO, device, socket or folder, one this user may not write, or one
// reached through the system's view of open files such as /dev/stdin. A list that is not there
// is left to the append, which makes it or says why it cannot be opened. For commands that would
// read the list first.
std::string PlaceOfListToWrite(const std::string& listPath);

// Which names to add, given the list's lines as read under its lock; each returned name is added.
using ChooseLines = std::function<std::vector<std::string>(const NameList& lines)>;
// As AppendLinesToList, with the names chosen under the lock, for choices that hang on more than
// the lines themselves (a hash another run's line took meanwhile).
std::size_t AppendChosenLinesToList(const std::string& listPath, bool createMissing,
                                    const ChooseLines& choose);

} // namespace gritwheel
