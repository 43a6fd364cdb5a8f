/*
 * Binds the hash routine at run time through the platform's loader. The constructor checks the
 * path, loads the library and looks up the routine, and throws at the first step that fails, so a
 * finished object has a routine to call. The handle keeps the library loaded for as long as the
 * object owns it.
 */
#include "HashLibrary.h"

#include "platform/FileErrors.h"
#include "platform/ProgramFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace gritwheel {

namespace {
#ifdef _WIN32
constexpr const char* kLibraryName = "GritwheelLib.dll";
constexpr const char* kRoutineName = "_zurvhash@4";

std::string LastLoaderReason() {
    return SystemReason(LastWindowsError());
}
#else
constexpr const char* kLibraryName = "libGritwheelLib.so";
constexpr const char* kRoutineName = "zurvhash";

std::string LastLoaderReason() {
    // dlerror() clears its message when read, so it is called once and the pointer kept.
    const char* reason = dlerror();
    return TrimmedReason(reason ? reason : "unknown error");
}
#endif
} // namespace

std::string HashLibrary::PathBesideProgram() {
    return ProgramFolder() + kLibraryName;
}

HashLibrary::HashLibrary(const std::string& libraryPath) : path_(libraryPath) {
#ifdef _WIN32
    // Accepts "C:\x", "C:/x" and "\\server\x"; "C:x" is refused because it depends on the drive's
    // current folder.
    const bool absolute = (libraryPath.size() > 2 && libraryPath[1] == ':' &&
                           (libraryPath[2] == '\\' || libraryPath[2] == '/')) ||
                          libraryPath.starts_with("\\\\");
#else
    const bool absolute = libraryPath.starts_with('/');
#endif
    if (!absolute) {
        throw HashLibraryError("Cannot load the hash library \"" + libraryPath +
                               "\". The path is not absolute");
    }
#ifdef _WIN32
    // The altered search order takes dependencies from the library's folder, never from the
    // current one.
    handle_.reset(LoadLibraryExA(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
#else
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later hash call.
    handle_.reset(dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL));
#endif
    if (!handle_) {
        throw HashLibraryError("Cannot load the hash library \"" + libraryPath + "\". " +
                               LastLoaderReason());
    }
#ifdef _WIN32
    routine_ = reinterpret_cast<RawHashRoutine>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), kRoutineName)));
#else
    routine_ = reinterpret_cast<RawHashRoutine>(dlsym(handle_.get(), kRoutineName));
#endif
    // The throw also unloads the library, since `handle_` is already built.
    if (routine_ == nullptr) {
        throw HashLibraryError("The hash library \"" + libraryPath + "\" has no routine " +
                               kRoutineName + ". " + LastLoaderReason());
    }
}

void HashLibrary::LibraryCloser::operator()(void* handle) const {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

} // namespace gritwheel
