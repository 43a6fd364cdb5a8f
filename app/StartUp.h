#pragma once

#include <functional>
#include <string>
#include <vector>

class TpMain;

namespace gritwheel {

// The program's start in its fixed order: the application title, the main window (whose
// FormCreate loads the name base), the hidden About box, then the main window shown. The hash
// library at libraryPath is bound first; when it cannot be, an error box names it and the
// reason, no window is made and the result is null.
//
// The archives given are unpacked one after another as File > Open would, once the event loop
// runs after the window is shown: so the program opens what it is started with ("Open with",
// files dropped on it).
//
// The archives to browse open each in a browser window of its own at the same turn.
TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::vector<std::string>& archivePaths = {},
                     const std::vector<std::string>& browsedPaths = {});
// The same for one archive, none when archivePath is empty.
TpMain* StartProgram(const std::string& programFolder, const std::string& libraryPath,
                     const std::string& archivePath);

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
                       const std::vector<std::string>& archivePaths = {},
                       const std::vector<std::string>& browsedPaths = {});

// StartProgramAt the running executable's own folder.
TpMain* StartProgramBesideItself(const std::vector<std::string>& archivePaths = {},
                                 const std::vector<std::string>& browsedPaths = {});

// The archives the program is started with: every argument, taken out of argc and argv so that
// the toolkit never sees one (it drops an argument that is not in the locale's encoding, a path
// is bytes, and an archive named like one of its options must not be taken as one).
std::vector<std::string> TakeArchiveArguments(int& argc, char** argv);

// The program's arguments once "--browse" is read: the archives to unpack, as without it, and
// those to browse.
struct GivenArchives {
    std::vector<std::string> Unpacked;
    std::vector<std::string> Browsed;
};

// "--browse" as the first argument makes every one after it an archive to browse; otherwise each
// argument is an archive to unpack, as a file manager's "Open with" gives them. An archive that is
// called "--browse" is given as "./--browse".
GivenArchives ReadBrowseOption(const std::vector<std::string>& arguments);

} // namespace gritwheel
