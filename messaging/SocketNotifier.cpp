/*
 * Turns parsed records into window messages that carry the record's address, and chooses the
 * receiving window by room id. Chat content takes one path, which has the main view open the room
 * when it has no window; room lines take another, which opens nothing and may fall back to the
 * main view or drop the record. The public methods only pair a record type with its message number
 * and its path.
 */
#include "messaging/SocketNotifier.h"

#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "platform/windows/WinUser.h"

// Resolved anew at each delivery, so a registry set later applies from the next record on.
CChatRoomMngr& CSocketNotifier::Rooms() const {
    return m_rooms ? *m_rooms : GetRoomRegistry();
}

// The header is read at once for its room id, so it must not be null.
void CSocketNotifier::DeliverContent(UINT message, const void* record, const tagMessageHeader* header) {
    const auto headerParam = reinterpret_cast<WPARAM>(header);
    HWND chat = Rooms().GetChatWindow(header->roomId);
    if (!chat) {
        // The main view opens the room (registering its window) before the content arrives.
        SendMessageW(mainViewWnd, UWM_ROOM_OPEN_FOR_MESSAGE, headerParam, 0);
        // The first lookup gave null, so the handle has to be fetched again after the main view
        // has handled the request.
        chat = Rooms().GetChatWindow(header->roomId);
    }
    // The record travels untyped, so the header goes along as LPARAM and the window can reach it
    // without knowing the record's layout.
    SendMessageW(chat, message, reinterpret_cast<WPARAM>(record), static_cast<LPARAM>(headerParam));
    // A hidden window is shown by the main view once the content is in.
    if (!IsWindowVisible(chat))
        SendMessageW(mainViewWnd, UWM_ROOM_OPEN_FOR_MESSAGE, headerParam, 0);
}

// Without a chat window, and with the fallback off or the main view not yet created, the record is
// dropped silently.
void CSocketNotifier::DeliverToRoom(UINT message, const std::wstring& roomId, const void* record,
                                    bool mainViewWithoutWindow) {
    HWND target = Rooms().GetChatWindow(roomId);
    if (!target && mainViewWithoutWindow)
        target = mainViewWnd;
    if (target)
        SendMessageW(target, message, reinterpret_cast<WPARAM>(record), 0);
}

void CSocketNotifier::NotifyText(const tagTextMessage& m) {
    DeliverContent(UWM_ROOM_TEXT_RECEIVED, &m, m.header);
}

// Shares its record type with plain text; only the message number tells the receiver which one it
// got.
void CSocketNotifier::NotifyStickerCode(const tagTextMessage& m) {
    DeliverContent(UWM_ROOM_RSTICKER_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyAudio(const tagAudioMessage& m) {
    DeliverContent(UWM_ROOM_AUDIO_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyVideo(const tagVideoMessage& m) {
    DeliverContent(UWM_ROOM_VIDEO_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyMap(const tagMapMessage& m) {
    DeliverContent(UWM_ROOM_MAP_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyContact(const tagContactMessage& m) {
    DeliverContent(UWM_ROOM_CONTACT_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyImage(const tagImageMessage& m) {
    DeliverContent(UWM_ROOM_IMAGE_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyLink(const tagLinkMessage& m) {
    DeliverContent(UWM_ROOM_LINK_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyFile(const tagFileMessage& m) {
    DeliverContent(UWM_ROOM_FILE_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifySticker(const tagStickerMessage& m) {
    DeliverContent(UWM_ROOM_STICKER_RECEIVED, &m, m.header);
}

void CSocketNotifier::NotifyLineJ(const tagLineJ& line) {
    DeliverToRoom(UWM_LINE_J_RECEIVED, line.roomId, &line, false);
}

void CSocketNotifier::NotifyLineN(const tagLineN& line) {
    DeliverToRoom(UWM_LINE_N_RECEIVED, line.roomId, &line, false);
}

void CSocketNotifier::NotifyLineK(const tagLineK& line) {
    DeliverToRoom(UWM_LINE_K_RECEIVED, line.roomId, &line, false);
}

void CSocketNotifier::NotifyMemberExited(const tagMemberExit& line) {
    DeliverToRoom(UWM_ROOM_MEMBER_EXITED, line.roomId, &line, true);
}

// The member list holds pointers into a vector local to OnMemberInviteLine, so a receiver must
// copy the pairs it wants to keep.
void CSocketNotifier::NotifyMemberJoined(const tagMemberInvite& line) {
    DeliverToRoom(UWM_ROOM_MEMBER_JOINED, line.roomId, &line, true);
}
