// Small process-wide helpers the main window's code offers to the rest of the program: the folder of downloaded
// stickers, joining two texts, and emptying the room list's per-room texts.
#pragma once

#include <map>
#include <string>

#include "messaging/Utf16Order.h"
#include "platform/base/String.h"

struct tagRoomState;

// The application object's folder of downloaded stickers (ending in '/'); the text lives as long as the program.
const wchar_t* GetStickerDownloadFolder();
// A new text: the first followed by the second.
CString ConcatCString(const CString& first, const CString& second);
// Frees every room's time text and unread count and leaves the map empty.
void EraseMapSubtree(std::map<std::wstring, tagRoomState, Utf16Less>& states);
