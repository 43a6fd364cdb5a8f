/*
 * Binds a hash library from a path and checks both outcomes: the hashes that come back through a
 * good binding, and the error text of a failed one. The failing cases go through
 * ExpectBindingFails, which wants a HashLibraryError that holds the path in quotes and a part
 * fitting the cause. The file name, the routine's name and the loader's reason differ by platform,
 * so they are chosen once at the top and the tests read the same on both.
 */
#include "hashlib/HashLibrary.h"

#include "platform/FileErrors.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>

namespace gritwheel {
namespace {

#ifdef _WIN32
constexpr const char* kLibraryFileName = "GritwheelLib.dll";
// The underscore and @4 are the 32-bit stdcall decoration for four bytes of arguments.
constexpr const char* kNoRoutine = "has no routine _zurvhash@4";
// The loader's reason for a missing library, ERROR_MOD_NOT_FOUND.
const std::string kMissingReason = SystemReason(WindowsError(126));
#else
constexpr const char* kLibraryFileName = "libGritwheelLib.so";
constexpr const char* kNoRoutine = "has no routine zurvhash";
const std::string kMissingReason = "No such file";
#endif

TEST(HashLibraryTest, StandInRoutineIsFnv1aThroughTheBinding) {
    const HashLibrary library(GRITWHEEL_HASH_LIBRARY);
    EXPECT_EQ(library.Path(), GRITWHEEL_HASH_LIBRARY);
    // The empty text gives FNV-1a's starting value unchanged, as no byte is mixed in.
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
    const std::string message =
        testing::ThrownText<HashLibraryError>([&] { const HashLibrary library(path); });
    EXPECT_TRUE(testing::Holds(message, "\"" + path + "\""));
    EXPECT_TRUE(testing::Holds(message, expectedPart));
}

TEST(HashLibraryTest, MissingLibraryNamesItsPathAndTheLoadersReason) {
    const testing::TempFolder folder;
    const std::string path = folder / kLibraryFileName;
    ExpectBindingFails(path, kMissingReason);
}

TEST(HashLibraryTest, FileThatIsNotALibraryIsRefused) {
    const testing::TempFolder folder;
    const std::string path = folder / kLibraryFileName;
    // The file exists at an absolute path, so only loading it can fail.
    testing::WriteFile(path, "not a shared object");
    ExpectBindingFails(path, "Cannot load the hash library");
}

TEST(HashLibraryTest, LibraryWithoutTheRoutineIsRefused) {
    ExpectBindingFails(GRITWHEEL_NO_ROUTINE_LIBRARY, kNoRoutine);
}

TEST(HashLibraryTest, RelativePathIsNeverSearchedFor) {
    // Even a name the loader could find through its search path is refused.
    ExpectBindingFails(kLibraryFileName, "not absolute");
}

} // namespace
} // namespace gritwheel
