#pragma once

#include <functional>
#include <string>

class TpMain;

namespace gritwheel {

// The program's start in its fixed order: the application title, the main window (whose
// FormCreate loads the name base), the hidden About box, then the main window shown. The hash
// library at libraryPath is bound first; when it cannot be, an error box names it and the
// reason, no window is made and the result is null.
TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath);

// Where the program finds itself: its folder, ending in the path separator, and the hash
// library beside it.
struct ProgramPlace {
    std::string Folder;
    std::string LibraryPath;
};

// StartProgram on the place that findPlace gives. When the place cannot be found, the standard
// error box says why and no window is made (the result is null): the hash library and the name
// list both live there, and a library looked for anywhere else is not one to trust.
TpMain* StartProgramAt(const std::function<ProgramPlace()>& findPlace);

// StartProgramAt the running executable's own folder.
TpMain* StartProgramBesideItself();

} // namespace gritwheel
