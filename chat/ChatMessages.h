// Private messages a chat window receives from the main view, its lists and its own children, and those it sends.
#pragma once

#include "platform/base/Win32Constants.h"
#include "stickers/StickerMessages.h"

// From the picker: wParam the index of the chosen emoticon; lParam 0.
#define UWM_CHAT_INSERT_EMOTICON (WM_USER + 1)
// From the picker: wParam the chosen sticker's record, which stays the picker's; lParam 0.
#define UWM_CHAT_SELECT_STICKER (WM_USER + 2)
// From the capture overlay: wParam 0 failed, 1 a region was captured and saved, 2 cancelled; lParam 0.
#define UWM_CAPTURE_DONE (WM_USER + 55)
// From the participant panel: wParam 1 expanded, 0 collapsed; lParam 0.
#define UWM_PARTICIPANTS_TOGGLED (WM_USER + 58)
// wParam 1: lay the window out again and focus its input (a window the main view brings back).
#define UWM_CHAT_RELAYOUT (WM_USER + 76)
// From the sticker manager, sent: wParam the sticker record the window handed over, now the window's to free;
// lParam a pair of wide strings (code, file name) that stays the sender's.
#define UWM_STICKER_READY (WM_USER + 80)
// From the participant panel once the user confirmed leaving the room; no data.
#define UWM_CHAT_LEAVE (WM_USER + 81)
// From the picker when it closes; the window destroys the picker's window.
#define UWM_EMOTICON_PICKER_CLOSED (WM_USER + 83)
// wParam the address of a vector of friend-list entries to invite (one per friend), valid during the call.
#define UWM_INVITE_BUDDIES (WM_USER + 86)
// Posted to every open clipboard dialog when the history changed; no data.
#define UWM_CLIPBOARD_CHANGED (WM_USER + 89)
// From the clipboard dialog: wParam the id of a history item; lParam 0.
#define UWM_CLIPBOARD_SEND_ITEM (WM_USER + 90)
// Posted by the clipboard dialog when the user closed it; no data.
#define UWM_CLIPBOARD_CLOSED (WM_USER + 91)
// Posted by the input box to its parent after every change of its text; no data, the receiver reads the box again.
#define UWM_CHAT_INPUT_CHANGED (WM_USER + 97)
// Posted by the window's thumbnail maker: wParam a tagThumbnailMade, the window's to free; lParam 0.
#define UWM_CHAT_THUMBNAIL_MADE (WM_APP + 0x40)

// Control ids of the window's children.
constexpr UINT kChatSendButtonId = 1080;
constexpr UINT kChatQuickViewId = 1101;
// Timers: flashing while a message waits unseen, and waiting for the window to hide before a capture.
constexpr UINT_PTR kChatFlashTimer = 1001;
constexpr UINT_PTR kChatCaptureTimer = 1002;
// Waiting for the messaging server to name the file server of uploads and of downloads.
constexpr UINT_PTR kChatUploadServerTimer = 1003;
constexpr UINT_PTR kChatDownloadServerTimer = 1004;
