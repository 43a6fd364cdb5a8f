/*
 * Checks HashLibrary from both ends: a good library has to give known FNV-1a values through the
 * binding, and a bad path has to throw HashLibraryError with a message that quotes the path and
 * tells the cause.
 */
#include "hashlib/HashLibrary.h"

#include "CoreFixture.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

TEST(HashLibraryTest, StandInRoutineIsFnv1aThroughTheBinding) {
    const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    EXPECT_EQ(library.Path(), GRITWHEEL_HASH_LIBRARY);
    // The empty text gives the FNV offset basis 0x811C9DC5 unchanged. For "a" the basis is XORed
    // with 0x61 and multiplied by the prime 0x01000193, which gives 0xE40C292C in 32 bits.
    const struct {
        const char* text;
        PathHash hash;
    } vectors[] = {
        {"", 0x811C9DC5},
        {"a", 0xE40C292C},
        {"foobar", 0xBF9CF968},
        // Bytes above 0x7F count as unsigned.
        {"\xFF", 0x7A0B824E},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(library.Hash(v.text), v.hash) << v.text;
    }
}

void ExpectBindingFails(const std::string& path, const std::string& expectedPart) {
    try {
        const HashLibrary library(path);
        // Without this line a binding that succeeds would pass the test, as no check below would
        // run.
        ADD_FAILURE() << "bound " << path;
    } catch (const HashLibraryError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(expectedPart), std::string::npos) << message;
    }
}

TEST(HashLibraryTest, MissingLibraryNamesItsPathAndTheLoadersReason) {
    const testing::TempFolder folder;
    const std::string path = folder / "libGritwheelLib.so";
    ExpectBindingFails(path, "No such file");
}

TEST(HashLibraryTest, FileThatIsNotALibraryIsRefused) {
    const testing::TempFolder folder;
    const std::string path = folder / "libGritwheelLib.so";
    testing::WriteFile(path, "not a shared object");
    ExpectBindingFails(path, "Cannot load the hash library");
}

TEST(HashLibraryTest, LibraryWithoutTheRoutineIsRefused) {
    // This library exists and loads, so the failure comes from looking up the routine, one step
    // later than in the tests above.
    ExpectBindingFails(GRITWHEEL_NO_ROUTINE_LIBRARY, "has no routine zurvhash");
}

TEST(HashLibraryTest, RelativePathIsNeverSearchedFor) {
    // Even a name the loader could find through its search path is refused.
    ExpectBindingFails("libGritwheelLib.so", "not absolute");
}

} // namespace
} // namespace gritwheel
