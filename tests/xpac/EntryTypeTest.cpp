// What an unknown entry's first and last bytes show it to be.
#include "xpac/EntryType.h"

#include "platform/InputFile.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

using testing::TempFolder;

const std::string kTgaFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);

struct SniffCase {
    const char* Label;
    std::string Bytes;
    EntryType Expected;
};

void PrintTo(const SniffCase& row, std::ostream* out) {
    *out << row.Label;
}

class SniffTypeTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffTypeTest, NamesTheTypeFromTheBytes) {
    const std::string& bytes = GetParam().Bytes;
    const std::string head = bytes.substr(0, kSniffHeadBytes);
    const std::string tail =
        bytes.size() >= kSniffTailBytes ? bytes.substr(bytes.size() - kSniffTailBytes) : "";
    EXPECT_EQ(SniffType(head, tail), GetParam().Expected) << GetParam().Label;
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, SniffTypeTest,
    ::testing::Values(
        SniffCase{"dds", std::string("DDS |\0\0\0", 8), EntryType::Dds},
        SniffCase{"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), EntryType::Png},
        SniffCase{"jpeg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), EntryType::Jpeg},
        SniffCase{"tga by its footer",
                  std::string("\0\0\x02\0", 4) + std::string(40, '\x7F') + kTgaFooter,
                  EntryType::Tga},
        SniffCase{"ogg", std::string("OggS\0\x02", 6), EntryType::Ogg},
        SniffCase{"wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), EntryType::Wav},
        SniffCase{"other riff", std::string("RIFF\x24\0\0\0AVI LIST", 16), EntryType::Riff},
        SniffCase{"riff too short to say", "RIFF", EntryType::Text},
        SniffCase{"bink", std::string("BIKi\0\0", 6), EntryType::Bink},
        SniffCase{"bink 2", std::string("KB2j\0\0", 6), EntryType::Bink},
        SniffCase{"xml", "<?xml version=\"1.0\"?><menu/>", EntryType::Xml},
        SniffCase{"xml after a byte-order mark and blanks", "\xEF\xBB\xBF\r\n  <?xml ?>",
                  EntryType::Xml},
        SniffCase{"plain text", "speed = 12\r\n\tname = \"roadster\"\n", EntryType::Text},
        SniffCase{"text with a NUL is not text", std::string("abc\0def", 7), EntryType::Unknown},
        SniffCase{"binary", std::string("\x01\x02\x03\x04", 4), EntryType::Unknown},
        SniffCase{"empty", "", EntryType::Unknown}),
    [](const auto& row) {
        std::string name = row.param.Label;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(SniffTypeTest, EveryTypeHasANameAndOnlyTheUnknownNoExtension) {
    for (int i = 0; i <= static_cast<int>(EntryType::Unknown); ++i) {
        const auto type = static_cast<EntryType>(i);
        EXPECT_FALSE(TypeName(type).empty());
        EXPECT_EQ(TypeExtension(type).empty(), type == EntryType::Unknown) << TypeName(type);
    }
    EXPECT_EQ(TypeName(EntryType::Unknown), "?");
    EXPECT_EQ(TypeExtension(EntryType::Tga), ".tga");
}

TEST(SniffEntryTypeTest, ReadsTheEntrysOwnRangeAndCopesWithOneThatEndsPastTheFile) {
    TempFolder folder;
    // A TGA whose footer is the entry's end, then a DDS; the last entry runs past the file.
    const std::string tga = std::string("\0\0\x02\0", 4) + std::string(20, 'x') + kTgaFooter;
    const std::string bytes = tga + "DDS |" + "OggS";
    testing::WriteFile(folder / "a.bin", bytes);
    const InputFile file(folder / "a.bin");
    const auto entry = [](std::size_t offset, std::size_t size) {
        XpacEntry made;
        made.DataOffset = static_cast<std::uint32_t>(offset);
        made.DataSize = static_cast<std::uint32_t>(size);
        return made;
    };
    EXPECT_EQ(SniffEntryType(file, entry(0, tga.size())), EntryType::Tga);
    // The same bytes cut short lose the footer.
    EXPECT_EQ(SniffEntryType(file, entry(0, tga.size() - 1)), EntryType::Unknown);
    EXPECT_EQ(SniffEntryType(file, entry(tga.size(), 5)), EntryType::Dds);
    EXPECT_EQ(SniffEntryType(file, entry(tga.size() + 5, 100)), EntryType::Ogg);
    EXPECT_EQ(SniffEntryType(file, entry(bytes.size() + 10, 100)), EntryType::Unknown);
    EXPECT_EQ(SniffEntryType(file, entry(0, 0)), EntryType::Unknown);
}

} // namespace
} // namespace gritwheel
