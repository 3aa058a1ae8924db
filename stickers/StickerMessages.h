// Private messages the sticker preview strip posts to the chat window that holds it.
#pragma once

#include "messaging/NameNumberPair.h"
#include "platform/base/Win32Constants.h"

// The preview strip's cancel button was clicked; wParam and lParam 0.
#ifndef UWM_STICKER_INPUT_CANCEL
#define UWM_STICKER_INPUT_CANCEL (WM_USER + 59)
#endif
// Play the sticker whose picture was clicked: wParam a new std::wstring* holding the picture's path; the receiver
// deletes it (also when it drops the message); lParam 0.
#ifndef UWM_CHAT_PLAY_STICKER
#define UWM_CHAT_PLAY_STICKER (WM_USER + 3)
#endif
// To the window that asked for a single sticker, sent when its transfer has ended: wParam the window's own record
// (now the window's to free) on success, 0 on failure (the manager frees the record then); lParam a
// NameNumberPair* {sticker code, file name} that stays the sender's and is always a tagStickerReadyNames.
#ifndef UWM_STICKER_READY
#define UWM_STICKER_READY (WM_USER + 80)
#endif

// What UWM_STICKER_READY's lParam points to. On failure it also names the window's own record, still the sender's
// and valid only during the call, so that the window can still show what the message said.
struct tagStickerReadyNames : NameNumberPair {
    const void* failedRecord = nullptr;
};
