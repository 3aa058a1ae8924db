// Through whom the line handlers reach the windows: the main frame (session and login messages) and the main view.
// The main frame stores both handles while it creates itself; until then messages go nowhere.
#pragma once

#include "platform/Win32Types.h"

class CSocketNotifier {
public:
    HWND frameWnd = nullptr;
    HWND mainViewWnd = nullptr;
};
