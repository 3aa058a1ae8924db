// The desktop clipboard: the calls the windows use to put text on it and read it back (open, empty, set and get
// data, close), and its text and picture for the program's clipboard history. Only Unicode text is put on it.
#pragma once

#include <string>

#include "platform/base/GlobalMemory.h"
#include "platform/base/Win32Types.h"

#ifndef CF_UNICODETEXT
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_UNICODETEXT 13
#endif

// Opening fails while another window holds the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// Takes the block (a wide text ending in a zero for CF_UNICODETEXT); the clipboard owns it from then on. Null when
// the clipboard is not open or the format is not carried.
HANDLE SetClipboardData(UINT format, HANDLE data);
// While the clipboard is open: its text as a block (a wide text ending in a zero) for CF_UNICODETEXT, or a 32-bit
// bitmap of its picture for CF_BITMAP, which the clipboard owns and frees when it is closed. Null when the
// clipboard is not open or holds no such data.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();

namespace platform {
// The clipboard's text; empty when it holds none.
std::wstring ClipboardText();
// A new 32-bit bitmap holding a copy of the clipboard's picture, which the caller deletes (DeleteObject); null when
// the clipboard holds no picture.
HBITMAP ClipboardBitmap();
// The bytes the clipboard's owner offers under that MIME type; empty when it offers none. Programs mark what
// should not be kept this way (a password manager's entry carries "x-kde-passwordManagerHint" = "secret").
std::string ClipboardFormatData(const std::string& mimeType);
}  // namespace platform

namespace platform::detail {
// Whether a window holds the clipboard open (between OpenClipboard and CloseClipboard).
bool ClipboardIsOpen();
// Tells the viewer chain that the clipboard was closed: a change made while it was open reaches the viewers now.
void ClipboardClosed();
}  // namespace platform::detail
