// The private window messages through which the messaging engine's line handlers, notifier, buddy store and room
// registry reach the main frame, the main view and the chat windows, with their numbers and payloads. Records
// passed by pointer in a sent message live on the sender's stack: receivers read them during the call and copy what
// they keep, unless the line says the receiver owns the payload.
#pragma once

#include "platform/base/Win32Constants.h"

// Room lines, to the room's chat window (J, N, K only there; E and I else to the main view) or to the main view.
#define UWM_LINE_J_RECEIVED (WM_USER + 5)         // wParam: tagLineJ*
#define UWM_LINE_N_RECEIVED (WM_USER + 6)         // wParam: tagLineN*
#define UWM_LINE_B_RECEIVED (WM_USER + 7)         // wParam: tagLineB*, to the main view
#define UWM_LINE_K_RECEIVED (WM_USER + 8)         // wParam: tagLineK*
#define UWM_ROOM_MEMBER_EXITED (WM_USER + 9)      // wParam: tagMemberExit*
#define UWM_LINE_L_RECEIVED (WM_USER + 10)        // wParam: tagLineL*, to the main view
#define UWM_ROOM_MEMBER_JOINED (WM_USER + 11)     // wParam: tagMemberInvite*
#define UWM_LINE_S_RECEIVED (WM_USER + 13)        // wParam: tagLineS*, to the main view
#define UWM_ROOM_OPEN_FOR_MESSAGE (WM_USER + 16)  // wParam: tagMessageHeader*, to the main view

// Room content, to the room's chat window: wParam the content record, lParam its tagMessageHeader.
#define UWM_ROOM_TEXT_RECEIVED (WM_USER + 18)      // tagTextMessage ('T')
#define UWM_ROOM_RSTICKER_RECEIVED (WM_USER + 19)  // tagTextMessage ('R')
#define UWM_ROOM_AUDIO_RECEIVED (WM_USER + 20)     // tagAudioMessage
#define UWM_ROOM_VIDEO_RECEIVED (WM_USER + 21)     // tagVideoMessage
#define UWM_ROOM_MAP_RECEIVED (WM_USER + 22)       // tagMapMessage
#define UWM_ROOM_CONTACT_RECEIVED (WM_USER + 23)   // tagContactMessage
#define UWM_ROOM_IMAGE_RECEIVED (WM_USER + 24)     // tagImageMessage
#define UWM_ROOM_LINK_RECEIVED (WM_USER + 25)      // tagLinkMessage
#define UWM_ROOM_FILE_RECEIVED (WM_USER + 26)      // tagFileMessage
#define UWM_ROOM_STICKER_RECEIVED (WM_USER + 27)   // tagStickerMessage

// To the main frame from the login loads.
#define UWM_JUMPLIST_REFRESH (WM_USER + 37)   // the room list changed the recent rooms
#define UWM_CONTACTS_LOADED (WM_USER + 42)    // wParam: heap BuddyMap* (receiver merges and deletes it) or 0; lParam 8
#define UWM_BUDDY_LIST_LOADED (WM_USER + 43)  // wParam 1 loaded, 0 failed; lParam the reason (7 request, 8 reply)
// wParam: heap std::vector<tagRoomListEntry>* or 0 (LoadRoomList frees); lParam: a failed request's session id or 0
#define UWM_ROOM_LIST_LOADED (WM_USER + 47)

// Buddy lines, to the main view.
#define UWM_BUDDY_CHANGED (WM_USER + 45)        // wParam: tagBuddyChange*
#define UWM_BUDDY_LIST_RECEIVED (WM_USER + 46)  // wParam: std::vector<tagBuddyChange>*

// To one chat window.
#define UWM_BLOCK_STATE (WM_USER + 96)           // wParam 0 the room's buddy is now blocked, 1 unblocked
#define UWM_ROOM_MEMBERS_UPDATED (WM_USER + 98)  // lParam: heap tagBuddyChangeNotice*, owned by the window
