/*
 * Recognises a JSON listing saved earlier and turns it back into ListedEntry values, so that it
 * can stand in for the old archive in a diff. IsSavedListing looks at the head of the file alone;
 * ReadSavedListing loads the whole text and passes it to SavedListingFromText, which checks each
 * object member by member. The first bad entry ends the reading with a SavedListingError that
 * names the path, so no partial listing is returned.
 */
#include "SavedListing.h"

#include "ContentDigest.h"
#include "platform/InputFile.h"
#include "platform/WholeFile.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <string_view>

namespace gritwheel {

SavedListingError::SavedListingError(const std::string& path, const std::string& reason)
    : FileError("\"" + path + "\" is not a saved listing: " + reason) {}

namespace {
using nlohmann::json;

// Takes exactly eight hexadecimal digits, without a prefix: "0000001F" gives 31, while "1F" and
// "0x00001F" are refused.
std::uint32_t HexWord(const json& object, const char* member, const std::string& path) {
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string()) {
        throw SavedListingError(path, std::string("an entry has no \"") + member + "\"");
    }
    const std::string text = found->get<std::string>();
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (text.size() != 8 || error != std::errc() || stop != end) {
        throw SavedListingError(path, "\"" + text + "\" is no " + member);
    }
    return value;
}

std::string NameOf(const json& object, const std::string& path) {
    // A name that is not UTF-8 comes with its bytes, which are the name.
    const auto bytes = object.find("name_bytes");
    if (bytes != object.end() && bytes->is_string()) {
        const std::string hex = bytes->get<std::string>();
        std::string name;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            unsigned value = 0;
            const auto [stop, error] =
                std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
            // Each pair must be used up whole: "4G" parses as 4 but stops one character early, and
            // is refused.
            if (error != std::errc() || stop != hex.data() + i + 2) {
                throw SavedListingError(path, "\"" + hex + "\" is no name_bytes");
            }
            name += static_cast<char>(value);
        }
        return name;
    }
    const auto name = object.find("name");
    if (name == object.end() || !name->is_string()) {
        throw SavedListingError(path, "an entry has no \"name\"");
    }
    return name->get<std::string>();
}
} // namespace

bool IsSavedListing(const std::string& path) {
    const InputFile file(path, Sharing::Readers);
    char bytes[64];
    const std::string_view head(bytes, file.ReadAt(0, bytes, sizeof bytes));
    // "[" then "{" or "]", white space between: an archive whose first byte is "[" has a
    // zero or a count's byte next.
    const std::string_view blanks = " \t\r\n";
    const std::size_t open = head.find_first_not_of(blanks);
    if (open == std::string_view::npos || head[open] != '[') {
        return false;
    }
    const std::size_t next = head.find_first_not_of(blanks, open + 1);
    // A head with nothing but white space after the "[" counts as a listing too; whether the text
    // is valid is left to the parser.
    return next == std::string_view::npos || head[next] == '{' || head[next] == ']';
}

std::vector<ListedEntry> ReadSavedListing(const std::string& path) {
    return SavedListingFromText(ReadWholeFile(path), path);
}

std::vector<ListedEntry> SavedListingFromText(const std::string& text, const std::string& path) {
    // With exceptions turned off, malformed text gives a discarded value, which is reported below
    // as a SavedListingError instead of the JSON library's own exception.
    const json listing = json::parse(text, nullptr, false);
    if (listing.is_discarded() || !listing.is_array()) {
        throw SavedListingError(path, "not a JSON array");
    }
    std::vector<ListedEntry> entries;
    entries.reserve(listing.size());
    for (const json& object : listing) {
        if (!object.is_object()) {
            throw SavedListingError(path, "an entry is not an object");
        }
        ListedEntry entry;
        // Numbered by position in the array, not read from the object: the first entry gets 1.
        entry.Index = static_cast<std::uint32_t>(entries.size() + 1);
        entry.Hash = HexWord(object, "hash", path);
        entry.Offset = HexWord(object, "offset", path);
        const auto size = object.find("size");
        // Negative and fractional numbers are not unsigned and fail here. The range is checked at
        // 64 bits before narrowing, since 4294967296 would otherwise become 0.
        if (size == object.end() || !size->is_number_unsigned() ||
            size->get<std::uint64_t>() > UINT32_MAX) {
            throw SavedListingError(path, "an entry has no \"size\"");
        }
        entry.Size = size->get<std::uint32_t>();
        entry.Name = NameOf(object, path);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        entry.Known = entry.Name.rfind("__Unknown/", 0) != 0;
        const auto digest = object.find("digest");
        std::uint64_t value = 0;
        if (digest == object.end() || !digest->is_string() ||
            !DigestFromText(digest->get<std::string>(), value)) {
            throw SavedListingError(path, "an entry has no \"digest\" (list it with --digest)");
        }
        // Set for every entry returned; DiffArchives dereferences it without checking.
        entry.Digest = value;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace gritwheel
