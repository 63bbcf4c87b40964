// fileDialog: the system's open and save dialogs, here zenity's file selection. The game's
// filter ("Images|*.png;*.bmp|All|*.*") becomes zenity's filters; a cancel, a missing zenity or
// a headless run give "NO_FILE". The game window leaves the screen for the dialog and comes
// back in its mode afterwards.
// Needs: platform processes and environment, the window procedure, the renderer's modes.
#pragma once

#include <string>
#include <vector>

namespace kestrum {

// zenity's words for the dialog: the selection, --save for a save dialog, the starting folder,
// and one --file-filter per description and pattern pair ("Name | *.a *.b"; "*.*" is "*").
std::vector<std::string> fileDialogWords(bool open, const char* filter, const std::string& folder);

}  // namespace kestrum
