#pragma once

#include "EntryTable.h"
#include "platform/FileErrors.h"

#include <string>

namespace gritwheel {

// A saved listing that cannot be read as one: broken JSON, or an entry without its digest.
class SavedListingError : public FileError {
public:
    SavedListingError(const std::string& path, const std::string& reason);
};

// Whether the file is a saved listing (`list --format json --digest`) rather than an archive:
// it does not open as an archive header can (no zero in its first two words; JSON holds no
// zero byte), and its first byte after a byte-order mark and any white space is "[". Raises
// CannotOpenFile.
bool IsSavedListing(const std::string& path);

// The entries of a saved listing, each with its digest and name, read row by row: the listing
// is never held whole. Raises CannotOpenFile, StreamReadError and SavedListingError.
EntryTable ReadSavedListing(const std::string& path);
// The same from the listing's text; `path` names it in the errors.
EntryTable SavedListingFromText(const std::string& text, const std::string& path);

} // namespace gritwheel
