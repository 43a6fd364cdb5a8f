#pragma once

#include <string>

class TpMain;

namespace gritwheel {

// The program's start in its fixed order: the application title, the main window (whose
// FormCreate loads the name base), the hidden About box, then the main window shown. The hash
// library at libraryPath is bound first; when it cannot be, an error box names it and the
// reason, no window is made and the result is null.
TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath);

} // namespace gritwheel
