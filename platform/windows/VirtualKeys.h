// The virtual-key code a key event is reported with, so that every key press that types something reaches the
// windows as a key first, whatever the keyboard layout.
#pragma once

namespace platform::detail {

// The code of a key event from the toolkit's key and modifiers, the desktop's own key code (0 when the event has
// none) and whether the key types characters. 0 for a key the windows are not told about (a key that types nothing
// and has no code: a group switch, a compose key, a media key).
int VirtualKeyOfKeyEvent(int qtKey, int modifiers, unsigned nativeScanCode, bool typesText);

}  // namespace platform::detail
