// Arbitrary bytes as a name list: split into lines, built into a name base, then looked up by
// every line's hash and by hashes taken from the bytes, against a plain map of first lines.
#include "hashlib/HashLibrary.h"
#include "namebase/LineSplitter.h"
#include "xpac/OutputNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

using namespace gritwheel;

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// Both statics are built on the first call and kept, so the library is loaded once per process.
// `library` must come first, since the lambda uses it without capturing it.
const HashRoutine& Hash() {
    static const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    static const HashRoutine routine = [](const std::string& text) { return library.Hash(text); };
    return routine;
}

// Compares whole parts between separators of either kind, so "a..b" does not count. In "a/../b"
// the first part ends at 1 and the second runs from 2 to 4, which is "..". After a trailing
// separator `start` equals the length, which compare() still accepts as an empty part.
bool HasDotDotPart(const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        if (name.compare(start, end == std::string::npos ? end : end - start, "..") == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NameBase base;
    base.Lines = SplitLinesInPlace(std::string(text));

    std::size_t kept = 0;
    for (const std::string_view line : base.Lines) {
        // The length is given because a view made from the bare literal would stop at the NUL.
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            Finding("a line holds a break or a NUL");
        }
        kept += line.size();
    }
    // Each line uses up at least one input byte, its text or its break, so two bytes give at most
    // two lines.
    if (kept > size || base.Lines.size() > size) {
        Finding("more text out than in");
    }

    base.Keys = BuildHashKeys(base.Lines, Hash(), [] {});
    std::unordered_map<PathHash, std::size_t> firstLine;
    std::vector<PathHash> hashes;
    for (std::size_t line = 0; line < base.Lines.size(); ++line) {
        const PathHash hash = Hash()(HashedText(base.Lines[line]));
        hashes.push_back(hash);
        // A repeated hash leaves the earlier line in place, which is the answer FirstLine() must
        // give.
        firstLine.try_emplace(hash, line);
    }
    if (base.Keys.RecordCount() != base.Lines.size()) {
        Finding("record count");
    }

    const auto expect = [&](PathHash hash) {
        const auto found = firstLine.find(hash);
        const std::optional<std::size_t> expected =
            found == firstLine.end() ? std::nullopt : std::optional(found->second);
        if (base.Keys.FirstLine(hash) != expected) {
            Finding("lookup differs from the first line");
        }
        const ResolvedEntryName resolved = ResolveOutputName(base, hash, "/out/");
        // A listed hash may also come back as unknown; then just the placeholder name is checked.
        if (resolved.Known) {
            if (!expected || resolved.Name != base.Lines[*expected] ||
                HasDotDotPart(resolved.Name)) {
                Finding("resolved to a wrong or escaping name");
            }
        } else if (resolved.Name != UnknownEntryName(hash)) {
            Finding("unknown name");
        }
        for (const PathForm form : {PathForm::Posix, PathForm::Windows}) {
            if (CanWriteAsItStands(resolved.Name, 5, form) && HasDotDotPart(resolved.Name)) {
                Finding("a name with a .. part is called writable");
            }
        }
    };
    for (const PathHash hash : hashes) {
        expect(hash);
    }
    // Takes whole words: 10 bytes give two hashes and the last two bytes go unused. The copy
    // avoids an unaligned read.
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        PathHash word;
        std::memcpy(&word, data + i, sizeof word);
        expect(word);
    }
    return 0;
}
