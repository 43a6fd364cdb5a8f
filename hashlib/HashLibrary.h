#pragma once

#include "platform/Error.h"
#include "platform/PathHash.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gritwheel {

// The hash library or its routine could not be bound; the message names the library's path
// and the loader's reason.
class HashLibraryError : public Error {
public:
    using Error::Error;
};

// The outside hash routine, bound from a library loaded by absolute path. Raises
// HashLibraryError.
class HashLibrary {
public:
    explicit HashLibrary(const std::string& libraryPath);

    // The library that sits beside the running program.
    static std::string PathBesideProgram();

    const std::string& Path() const { return path_; }

    // The routine's result for `text`, which must not hold a NUL byte.
    PathHash Hash(const std::string& text) const { return routine_(text.c_str()); }

    // The routine itself, for callers that hash millions of texts; valid while the library is.
    RawHashRoutine Routine() const { return routine_; }

private:
    struct LibraryCloser {
        void operator()(void* handle) const;
    };
    std::string path_;
    std::unique_ptr<void, LibraryCloser> handle_;
    RawHashRoutine routine_ = nullptr;
};

} // namespace gritwheel
