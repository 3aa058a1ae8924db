// The private message between the settings dialog and its pages.
#pragma once

#include "platform/base/Win32Constants.h"

// Posted by either page to the settings dialog on Enter or Escape (wParam 0, lParam 0): the dialog saves and
// closes.
#define UWM_CONFIG_CLOSE (WM_USER + 102)
