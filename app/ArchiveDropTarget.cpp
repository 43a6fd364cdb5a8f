/*
 * Hands dropped files to the callback and returns its verdict.
 */
#include "ArchiveDropTarget.h"

bool ArchiveDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    return open_(files);
}
