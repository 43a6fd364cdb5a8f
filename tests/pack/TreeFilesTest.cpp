// Reading a tree back: the names unknown entries were written under, and the CRC-32 used.
#include "pack/TreeFiles.h"

#include "PackFixture.h"
#include "pack/DataCrc.h"
#include "pack/PackErrors.h"
#include "platform/FileErrors.h"
#include "platform/PathParts.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace gritwheel;
using namespace gritwheel::testing;

TEST(UnknownNames, GiveTheirHashOnlyInTheFormUnpackWrites) {
    const std::string folder = std::string("__Unknown") + kPathSeparator;
    const std::vector<std::pair<std::string, std::optional<PathHash>>> rows = {
        {folder + "0BADF00D", 0x0BADF00D},
        {folder + "0BADF00D.dds", 0x0BADF00D},
        {folder + "00000000.ogg", 0},
        {folder + "0badf00d", std::nullopt},     // unpack writes upper-case digits
        {folder + "0BADF00", std::nullopt},      // seven digits
        {folder + "0BADF00DX", std::nullopt},    // no dot before the extension
        {folder + "0BADF00D.", std::nullopt},    // an empty extension
        {folder + "0BADF00D.d-s", std::nullopt}, // not an extension unpack gives
        {"0BADF00D", std::nullopt},              // not in the folder
        {"data" + folder + "0BADF00D", std::nullopt},
    };
    for (const auto& [path, hash] : rows) {
        EXPECT_EQ(HashOfUnknownName(path), hash) << path;
    }
}

TEST(TreeFiles, FindsAnUnknownEntryUnderEitherNameAndRefusesTwo) {
    const TempFolder folder;
    std::filesystem::create_directory(folder / "__Unknown");
    WriteFile(folder / "__Unknown/0000ABCD", "plain");
    WriteFile(folder / "__Unknown/00001234.png", "typed");
    WriteFile(folder / "__Unknown/00005678.png", "typed");
    WriteFile(folder / "__Unknown/00005678.dds", "typed twice");
    const TreeFiles tree(folder.Path().string());
    const std::string unknown = std::string("__Unknown") + kPathSeparator;
    EXPECT_EQ(tree.UnknownFileFor(0x0000ABCD), unknown + "0000ABCD");
    EXPECT_EQ(tree.UnknownFileFor(0x00001234), unknown + "00001234.png");
    EXPECT_EQ(tree.UnknownFileFor(0x00009999), std::nullopt);
    EXPECT_TRUE(Holds(ThrownText<PackRefusal>([&] { tree.UnknownFileFor(0x00005678); }),
                      "Several files hold the unknown entry __Unknown/00005678"));
}

TEST(TreeFiles, AMissingFolderIsAnError) {
    const TempFolder folder;
    EXPECT_TRUE(
        Holds(ThrownText<CannotOpenFolder>([&] { TreeFiles(folder / "absent"); }), "absent"));
}

TEST(Crc32, IsTheOneZipAndPngUse) {
    // The standard check value of CRC-32: the CRC of the nine digits "123456789".
    const std::string digits = "123456789";
    EXPECT_EQ(ContinueCrc32(0, digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(ContinueCrc32(ContinueCrc32(0, digits.data(), 4), digits.data() + 4, 5), 0xCBF43926u);
}

} // namespace
