# Writes the bytes of INPUT as a C++ array into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from MainIcon.png at build time.
#include <cstddef>

namespace gritwheel {
extern const unsigned char kMainIconPng[] = {
    ${bytes}
};
extern const std::size_t kMainIconPngSize = ${byteCount};
} // namespace gritwheel
")
