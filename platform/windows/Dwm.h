// The desktop window manager's composition: whether windows are blended with what lies under them, so that a
// layered window's constant alpha makes it translucent.
#pragma once

#include "platform/base/Win32Types.h"

// S_OK with *enabled TRUE when the desktop composes windows: always under Wayland and for off-screen rendering;
// on X11 only while a compositing manager runs. Without composition a window's alpha has no effect: it is opaque.
HRESULT DwmIsCompositionEnabled(BOOL* enabled);
