// Services for the program's top-level windows: the list of open skinned dialogs with its two broadcasts (skin
// refresh and close all), bringing a window to the front, and the skinned message box over the dimmed main window.
#pragma once

#include <vector>

#include "platform/Afx.h"

// The window handles of the open skinned dialogs (and the main view), in the order they registered.
std::vector<HWND>& OpenDialogList();

// Brings the window to the front and shows it, restoring it (maximised when it was) from the taskbar.
void ForceForegroundWindow(HWND hwnd);
