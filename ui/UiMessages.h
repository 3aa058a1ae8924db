// Private window messages and hit-test codes of the UI toolkit.
#pragma once

#include "platform/base/Win32Constants.h"

// Posted by a skinned frame to its owner after the opacity changed; the owner applies it.
#define UWM_SKINFRAME_UPDATE (WM_USER + 4)
// Posted to every open skinned dialog after the skin changed; each renders its title and region again.
#define UWM_SKIN_REFRESH (WM_USER + 87)
// Posted to the main view, the account strip and the search strip after each frame of an animated skin.
#define UWM_SKIN_CHANGED (WM_USER + 93)
// The search edit: posted to itself to select its text after it was clicked into or focused; sent to its parent
// when the text changed or the input method committed text (wParam the edit), on focus (wParam 1) or a pointer
// move over the unfocused edit (wParam 0, lParam the edit), on Enter (lParam 13) and Down (lParam 0).
#define UWM_SEARCHEDIT_SELECT_ALL (WM_USER + 50)
#define UWM_SEARCHEDIT_CHANGED (WM_USER + 51)
#define UWM_SEARCHEDIT_FOCUS (WM_USER + 52)
#define UWM_SEARCHEDIT_KEY (WM_USER + 53)
// Sent by the drop list to its owner: a row (wParam) was clicked; the list lost activation and hid itself.
#define UWM_DROPLIST_SELECTED (WM_USER + 100)
#define UWM_DROPLIST_CLOSED (WM_USER + 101)

// Posted by a grouped list to the main view when Enter is pressed with a selection: open a chat with it.
#define UWM_GROUPLIST_OPEN_SELECTION (WM_USER + 103)
// Posted by the notification pop-up to its owner when the user released the left or right button on it; the third
// is never posted by the pop-up, owners handle it like the other two.
#define UWM_INFOTIP_CLICKED (WM_USER + 9996)
#define UWM_INFOTIP_CLOSED (WM_USER + 9997)
#define UWM_INFOTIP_RIGHT_CLOSED (WM_USER + 9998)

// The hit-test code of a skinned frame's opacity slider.
#define HTSKINSLIDER 22
