// Services for the program's top-level windows: the list of open skinned dialogs with its two broadcasts (skin
// refresh and close all), bringing a window to the front, and the skinned message box over the dimmed main window.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"

// The window handles of the open skinned dialogs (and the main view), in the order they registered.
std::vector<HWND>& OpenDialogList();

// Brings the window to the front and shows it, restoring it (maximised when it was) from the taskbar.
void ForceForegroundWindow(HWND hwnd);

// Shows the skinned message box modally over the dimmed main window (kind INFOR_BTN_OK or INFOR_BTN_OKCANCEL).
// The answer is not passed on: callers that need it run the message box themselves.
void ShowMessageBox(LPCWSTR text, int buttons, CWnd* parent);

// Opens the service's bridge page of that id in the default browser.
void OpenBridgePage(int id);

// Asks every open skinned dialog to render its skin again.
void PostRefreshToOpenDialogs();

// A hidden message-only window of its own class (registered on first use) that carries owner in its user data, so
// a worker can post results to an object that lives on the GUI thread; null when it cannot be made.
HWND CreateOwnedMessageWindow(const wchar_t* className, WNDPROC procedure, void* owner);

// Cancels and destroys every open skinned dialog, the newest first, and empties the list.
void CloseOpenDialogs();
