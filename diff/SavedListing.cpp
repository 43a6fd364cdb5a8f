#include "SavedListing.h"

#include "ContentDigest.h"
#include "ListingFields.h"
#include "platform/InputFile.h"

#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace gritwheel {

SavedListingError::SavedListingError(const std::string& path, const std::string& reason)
    : FileError("\"" + path + "\" is not a saved listing: " + reason) {}

namespace {
using nlohmann::json;

// The file's bytes front to back, for the parser's input iterator.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : file_(path, Sharing::Readers) {}

    bool AtEnd() {
        if (used_ == filled_) {
            filled_ = file_.ReadAt(offset_, buffer_, sizeof buffer_);
            offset_ += filled_;
            used_ = 0;
        }
        return filled_ == 0;
    }
    const char& Current() const { return buffer_[used_]; }
    void Advance() { ++used_; }

private:
    InputFile file_;
    char buffer_[1 << 16];
    std::size_t filled_ = 0;
    std::size_t used_ = 0;
    std::uint64_t offset_ = 0;
};

class ByteIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    ByteIterator() = default;
    explicit ByteIterator(FileBytes& bytes) : bytes_(&bytes) {}

    reference operator*() const { return bytes_->Current(); }
    ByteIterator& operator++() {
        bytes_->Advance();
        return *this;
    }
    ByteIterator operator++(int) {
        ByteIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ByteIterator& other) const { return AtEnd() == other.AtEnd(); }

private:
    bool AtEnd() const { return bytes_ == nullptr || bytes_->AtEnd(); }

    FileBytes* bytes_ = nullptr;
};

bool HexWordOf(std::string_view text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    return text.size() == 8 && error == std::errc() && stop == end;
}

// Two hexadecimal digits a byte, an even count of them.
bool BytesOfHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc() || stop != hex.data() + i + 2) {
            return false;
        }
        bytes += static_cast<char>(value);
    }
    return true;
}

// One member's value as the entry's checks need it: a text or a whole number, or something
// else (which counts as missing).
struct MemberValue {
    bool Given = false;
    bool IsText = false;
    bool IsNumber = false;
    std::string Text;
    std::uint64_t Number = 0;

    void Clear() {
        Given = IsText = IsNumber = false;
        Text.clear();
    }
};

// Takes the parser's events and keeps each entry as a record, its digest and its name as
// soon as its object closes.
class ListingReader {
public:
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit ListingReader(const std::string& path) : path_(path) { table_.FromListing = true; }

    EntryTable Take() { return std::move(table_); }

    // Each event returns true: false would end the parse there, as if the listing ended.
    bool null() { return Other(); }
    bool boolean(bool) { return Other(); }
    bool number_integer(json::number_integer_t value) {
        if (value < 0) {
            return Other();
        }
        return number_unsigned(static_cast<std::uint64_t>(value));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        if (MemberValue* member = Scalar(&value)) {
            member->IsNumber = true;
            member->Number = value;
        }
        return true;
    }
    bool number_float(json::number_float_t, const string_t&) { return Other(); }
    bool string(string_t& text) {
        if (MemberValue* member = Scalar(&text)) {
            member->IsText = true;
            member->Text = text;
        }
        return true;
    }
    bool binary(binary_t&) { return Other(); }

    bool start_object(std::size_t) {
        if (depth_ == 0) {
            throw SavedListingError(path_, "not a JSON array");
        }
        if (depth_ == 1) {
            StartEntry();
        } else {
            Scalar(nullptr); // a container as a member's value
        }
        ++depth_;
        return true;
    }
    bool key(string_t& name) {
        if (depth_ == 2) {
            current_ = MemberNamed(name);
        }
        return true;
    }
    bool end_object() {
        if (--depth_ == 1) {
            FinishEntry();
        }
        return true;
    }
    bool start_array(std::size_t) {
        if (depth_ == 1) {
            throw SavedListingError(path_, "an entry is not an object");
        }
        if (depth_ >= 2) {
            Scalar(nullptr);
        }
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) {
        // The library's text without its label, and without the bytes it read last, which
        // may be anything.
        std::string what = error.what();
        what.erase(0, what.find("] ") == std::string::npos ? 0 : what.find("] ") + 2);
        if (const std::size_t dash = what.find(" - "); dash != std::string::npos) {
            what.erase(0, dash + 3);
        }
        if (const std::size_t last = what.find("; last read"); last != std::string::npos) {
            what.erase(last);
        }
        throw SavedListingError(path_, "broken JSON at byte " + std::to_string(position) + " (" +
                                           what + ")");
    }

private:
    enum Member {
        kNameMember,
        kNameBytesMember,
        kOffsetMember,
        kZSizeMember,
        kSizeMember,
        kHashMember,
        kDigestMember,
        kMemberCount
    };

    static std::optional<Member> MemberNamed(std::string_view name) {
        constexpr std::string_view kNames[kMemberCount] = {
            listing::kName, listing::kNameBytes, listing::kOffset, listing::kZSize,
            listing::kSize, listing::kHash,      listing::kDigest};
        for (int m = 0; m < kMemberCount; ++m) {
            if (kNames[m] == name) {
                return static_cast<Member>(m);
            }
        }
        return std::nullopt;
    }

    // A value no member keeps (it counts as that member missing).
    bool Other() {
        Scalar(nullptr);
        return true;
    }

    // A value at the top, in the array, or as an entry's member; the member it is for, or
    // none when it is not one the entry keeps.
    MemberValue* Scalar(const void* kept) {
        if (depth_ == 0) {
            throw SavedListingError(path_, "not a JSON array");
        }
        if (depth_ == 1) {
            throw SavedListingError(path_, "an entry is not an object");
        }
        if (depth_ > 2 || !current_) {
            return nullptr;
        }
        MemberValue& member = members_[*current_];
        current_.reset();
        member.Clear();
        member.Given = true;
        return kept != nullptr ? &member : nullptr;
    }

    void StartEntry() {
        for (MemberValue& member : members_) {
            member.Clear();
        }
        current_.reset();
    }

    [[noreturn]] void Missing(std::string_view member, const std::string& more = "") const {
        throw SavedListingError(path_, "an entry has no \"" + std::string(member) + "\"" + more);
    }

    std::uint32_t HexWord(Member which, std::string_view member) const {
        const MemberValue& value = members_[which];
        if (!value.IsText) {
            Missing(member);
        }
        std::uint32_t word = 0;
        if (!HexWordOf(value.Text, word)) {
            throw SavedListingError(path_, "\"" + value.Text + "\" is no " + std::string(member));
        }
        return word;
    }

    std::uint32_t Word(Member which, std::string_view member) const {
        const MemberValue& value = members_[which];
        if (!value.IsNumber || value.Number > UINT32_MAX) {
            Missing(member);
        }
        return static_cast<std::uint32_t>(value.Number);
    }

    void FinishEntry() {
        if (table_.Records.size() == UINT32_MAX) {
            throw SavedListingError(path_, "more entries than an archive holds");
        }
        XpacEntry entry;
        entry.NameHash = HexWord(kHashMember, listing::kHash);
        // A number, or as earlier releases wrote it, eight hexadecimal digits.
        entry.DataOffset = members_[kOffsetMember].IsText ? HexWord(kOffsetMember, listing::kOffset)
                                                          : Word(kOffsetMember, listing::kOffset);
        entry.DataSize = Word(kSizeMember, listing::kSize);
        if (members_[kZSizeMember].Given) {
            entry.ZSize = Word(kZSizeMember, listing::kZSize);
        }
        const MemberValue& bytes = members_[kNameBytesMember];
        const MemberValue& name = members_[kNameMember];
        std::string_view listedName;
        if (bytes.IsText) {
            // A name that is not UTF-8 comes with its bytes, which are the name.
            if (!BytesOfHex(bytes.Text, nameBytes_)) {
                throw SavedListingError(path_, "\"" + bytes.Text + "\" is no " +
                                                   std::string(listing::kNameBytes));
            }
            listedName = nameBytes_;
        } else if (name.IsText) {
            listedName = name.Text;
        } else {
            Missing(listing::kName);
        }
        std::uint64_t digest = 0;
        const MemberValue& digestValue = members_[kDigestMember];
        if (!digestValue.IsText || !DigestFromText(digestValue.Text, digest)) {
            Missing(listing::kDigest, " (list it with --digest)");
        }
        table_.Records.push_back(entry);
        table_.Digests.push_back(digest);
        table_.Names.push_back(table_.NameBytes.Add(listedName));
    }

    const std::string& path_;
    EntryTable table_;
    int depth_ = 0;
    std::optional<Member> current_;
    MemberValue members_[kMemberCount];
    std::string nameBytes_;
};

// Every event of ListingReader goes on or raises, so a parse that stopped is the library's fault.
void Parsed(bool completed, const std::string& path) {
    if (!completed) {
        throw SavedListingError(path, "the JSON parse stopped early");
    }
}
} // namespace

bool IsSavedListing(const std::string& path) {
    FileBytes bytes(path);
    // An archive header that may be accepted has a zero in its first two words.
    unsigned char head[8];
    std::size_t count = 0;
    for (; count < sizeof head && !bytes.AtEnd(); ++count, bytes.Advance()) {
        head[count] = static_cast<unsigned char>(bytes.Current());
    }
    if (count == sizeof head) {
        const bool firstZero = head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0;
        const bool secondZero = head[4] == 0 && head[5] == 0 && head[6] == 0 && head[7] == 0;
        if (firstZero || secondZero) {
            return false;
        }
    }
    FileBytes again(path);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t markMatched = 0;
    for (; !again.AtEnd(); again.Advance()) {
        const char c = again.Current();
        if (markMatched < kByteOrderMark.size() && c == kByteOrderMark[markMatched]) {
            ++markMatched;
            continue;
        }
        markMatched = kByteOrderMark.size();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return c == '[';
        }
    }
    return false;
}

EntryTable ReadSavedListing(const std::string& path) {
    ListingReader reader(path);
    FileBytes bytes(path);
    Parsed(json::sax_parse(ByteIterator(bytes), ByteIterator(), &reader), path);
    return reader.Take();
}

EntryTable SavedListingFromText(const std::string& text, const std::string& path) {
    ListingReader reader(path);
    Parsed(json::sax_parse(text, &reader), path);
    return reader.Take();
}

} // namespace gritwheel
