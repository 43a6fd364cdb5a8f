#include "ArchiveDropTarget.h"

#include "uMain.h"

bool ArchiveDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    return main_.DropArchives(files);
}
