#pragma once

#include "ListedEntry.h"
#include "platform/FileErrors.h"

#include <string>
#include <vector>

namespace gritwheel {

// A saved listing that cannot be read as one: not JSON, or an entry without its digest.
class SavedListingError : public FileError {
public:
    SavedListingError(const std::string& path, const std::string& reason);
};

// Whether the file is a saved listing (`list --format json --digest`) rather than an archive:
// it opens a JSON array of objects (or an empty one), as no archive header does. Raises
// CannotOpenFile.
bool IsSavedListing(const std::string& path);

// The entries of a saved listing, each with its digest. Raises CannotOpenFile and
// SavedListingError.
std::vector<ListedEntry> ReadSavedListing(const std::string& path);
// The same from the listing's text; `path` names it in the errors.
std::vector<ListedEntry> SavedListingFromText(const std::string& text, const std::string& path);

} // namespace gritwheel
