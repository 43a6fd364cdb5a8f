#include "DataEvidence.h"

#include "platform/AsciiText.h"
#include "platform/InputFile.h"
#include "xpac/EntryType.h"

#include <algorithm>

namespace gritwheel {

namespace {
constexpr std::size_t kShortestWord = 2;
constexpr std::size_t kLongestWord = 64;
constexpr std::size_t kLongestQuote = 255;

bool IsWordByte(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-';
}
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// TrueType, OpenType, collections and web fonts.
bool IsFont(std::string_view head) {
    // The length is given because the literal starts with a zero byte: without it the view would
    // be empty, and every head starts with an empty view.
    return head.starts_with(std::string_view("\0\1\0\0", 4)) || head.starts_with("OTTO") ||
           head.starts_with("true") || head.starts_with("ttcf") || head.starts_with("wOFF") ||
           head.starts_with("wOF2");
}

std::string WithSeparator(std::string_view text, char separator) {
    std::string written(text);
    std::replace_if(written.begin(), written.end(), IsSeparator, separator);
    return written;
}
} // namespace

DataKind KindOfData(std::string_view head, std::string_view tail) {
    switch (SniffType(head, tail)) {
    case EntryType::Xml:
    case EntryType::Text:
        return DataKind::Text;
    // Fonts are looked for only when SniffType knows no type; each type it does know, other than
    // XML and text, counts as media.
    case EntryType::Unknown:
        return IsFont(head) ? DataKind::Media : DataKind::Binary;
    default:
        return DataKind::Media;
    }
}

DataKind KindOfRange(const InputFile& file, std::uint64_t offset, std::uint64_t size) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kSniffHeadBytes)),
                     '\0');
    head.resize(file.ReadAt(offset, head.data(), head.size()));
    std::string tail;
    if (size >= kSniffTailBytes) {
        tail.resize(kSniffTailBytes);
        tail.resize(file.ReadAt(offset + size - kSniffTailBytes, tail.data(), tail.size()));
        // A short read would not hold the range's true last bytes, so the tail is passed empty, as
        // it is for a small range.
        if (tail.size() != kSniffTailBytes) {
            tail.clear();
        }
    }
    return KindOfData(head, tail);
}

std::vector<std::string> PathEnds(std::string_view path, char separator) {
    std::vector<std::string> ends;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Of doubled separators only the last gives an end, and a closing one gives none: "a//b/"
        // gives just "b/".
        if (IsSeparator(path[i]) && i + 1 < path.size() && !IsSeparator(path[i + 1])) {
            ends.push_back(WithSeparator(path.substr(i + 1), separator));
        }
    }
    return ends;
}

std::vector<std::string> FolderEnds(std::string_view path, char separator) {
    std::vector<std::string> folders;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool partStarts = !IsSeparator(path[i]) && (i == 0 || IsSeparator(path[i - 1]));
        // "." and ".." are steps, not folders a name can start with.
        const std::string_view rest = path.substr(i);
        const bool step = rest.starts_with("./") || rest.starts_with(".\\") ||
                          rest.starts_with("../") || rest.starts_with("..\\");
        if (partStarts && !step) {
            starts.push_back(i);
        }
        // Each start so far gives one folder closing here. In "a/b/c.png" the second separator
        // gives "a/b/" and "b/"; "c.png" is never closed, so it gives none.
        if (IsSeparator(path[i]) && i > 0 && !IsSeparator(path[i - 1])) {
            for (const std::size_t start : starts) {
                std::string folder = WithSeparator(path.substr(start, i + 1 - start), separator);
                if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                    folders.push_back(std::move(folder));
                }
            }
        }
    }
    return folders;
}

// Both callbacks get views into `text`, so they must copy what they keep: HarvestRange reads its
// next block into the same buffer.
void CollectWords(std::string_view text, const std::function<void(std::string_view)>& word,
                  const std::function<void(std::string_view)>& quoted) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsWordByte(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsWordByte(text[end])) {
            ++end;
        }
        const std::string_view run = text.substr(i, end - i);
        if (run.size() >= kShortestWord && run.size() <= kLongestWord &&
            std::any_of(run.begin(), run.end(), IsAsciiLetter)) {
            word(run);
        }
        // A run over the longest length is skipped whole, not cut into words.
        i = end;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\'') {
            continue;
        }
        const std::size_t close = text.find_first_of(std::string_view("\"'\r\n", 4), i + 1);
        // With no quote or line end ahead, no later string can close either.
        if (close == std::string_view::npos) {
            break;
        }
        if (text[close] == text[i]) {
            const std::string_view inside = text.substr(i + 1, close - i - 1);
            if (!inside.empty() && inside.size() <= kLongestQuote &&
                std::any_of(inside.begin(), inside.end(), IsAsciiLetter) &&
                std::none_of(inside.begin(), inside.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                quoted(inside);
            }
            // Steps past the closing quote, so that it does not open the next string. After a
            // mismatch the scan goes on instead: in it's "a.png" the apostrophe meets the double
            // quote, which then opens a.png.
            i = close;
        }
    }
}

} // namespace gritwheel
