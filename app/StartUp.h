#pragma once

#include <functional>
#include <string>

class TpMain;

namespace gritwheel {

// The program's start in its fixed order: the application title, the main window (whose
// FormCreate loads the name base), the hidden About box, then the main window shown. The hash
// library at libraryPath is bound first; when it cannot be, an error box names it and the
// reason, no window is made and the result is null.
//
// A non-empty archivePath is unpacked as File > Open would, once the event loop runs after the
// window is shown: so the program opens what it is started with ("Open with", a file dropped
// on it).
TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::string& archivePath = {});

// Where the program finds itself: its folder, ending in the path separator, and the hash
// library beside it.
struct ProgramPlace {
    std::string Folder;
    std::string LibraryPath;
};

// StartProgram on the place that findPlace gives. When the place cannot be found, the standard
// error box says why and no window is made (the result is null): the hash library and the name
// list both live there, and a library looked for anywhere else is not one to trust.
TpMain* StartProgramAt(const std::function<ProgramPlace()>& findPlace,
                       const std::string& archivePath = {});

// StartProgramAt the running executable's own folder.
TpMain* StartProgramBesideItself(const std::string& archivePath = {});

// The archive the program is started with: its first argument, taken out of argc and argv so
// that the toolkit never sees it (it drops an argument that is not in the locale's encoding,
// and a path is bytes). Empty when there is none; any later arguments stay for the toolkit.
std::string TakeArchiveArgument(int& argc, char** argv);

} // namespace gritwheel
