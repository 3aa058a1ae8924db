// Private window messages and hit-test codes of the UI toolkit.
#pragma once

#include "platform/Win32Constants.h"

// Posted by a skinned frame to its owner after the opacity changed; the owner applies it.
#define UWM_SKINFRAME_UPDATE (WM_USER + 4)
// Posted to every open skinned dialog after the skin changed; each renders its title and region again.
#define UWM_SKIN_REFRESH (WM_USER + 87)
// Posted to the main view, the account strip and the search strip after each frame of an animated skin.
#define UWM_SKIN_CHANGED (WM_USER + 93)
// Sent by the drop list to its owner: a row (wParam) was clicked; the list lost activation and hid itself.
#define UWM_DROPLIST_SELECTED (WM_USER + 100)
#define UWM_DROPLIST_CLOSED (WM_USER + 101)

// The hit-test code of a skinned frame's opacity slider.
#define HTSKINSLIDER 22
