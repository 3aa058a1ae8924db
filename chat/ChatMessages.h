// Private messages a chat window receives from the main view and its lists.
#pragma once

#include "platform/base/Win32Constants.h"

// wParam the address of a vector of friend-list entries to invite (one per friend), valid during the call.
#define UWM_INVITE_BUDDIES (WM_USER + 86)
// wParam 1: lay the window out again and focus its input (a window the main view brings back).
#define UWM_CHAT_RELAYOUT (WM_USER + 76)
// Posted by the input box to its parent after every change of its text; no data, the receiver reads the box again.
#define UWM_CHAT_INPUT_CHANGED (WM_USER + 97)
