// Through whom the line handlers reach the windows: the main frame (session and login messages), the main view
// (room-opening requests and the lines that change its stores) and the chat windows, found by room id in the room
// registry. Every record is sent, so the handler's stack records live through the whole handling. The main frame
// stores both handles while it creates itself; until then messages to them go nowhere.
#pragma once

#include "messaging/LineRecords.h"
#include "messaging/MessageRecords.h"
#include "platform/base/Win32Types.h"

class CChatRoomMngr;

class CSocketNotifier {
public:
    HWND frameWnd = nullptr;
    HWND mainViewWnd = nullptr;

    // The registry whose chat windows receive the records (null: the process-wide one).
    void SetRoomRegistry(CChatRoomMngr* rooms) { m_rooms = rooms; }

    // Chat messages: the room's window is opened first when it has none, and shown after the content when it is
    // hidden.
    void NotifyText(const tagTextMessage& message);
    void NotifyStickerCode(const tagTextMessage& message);
    void NotifyAudio(const tagAudioMessage& message);
    void NotifyVideo(const tagVideoMessage& message);
    void NotifyMap(const tagMapMessage& message);
    void NotifyContact(const tagContactMessage& message);
    void NotifyImage(const tagImageMessage& message);
    void NotifyLink(const tagLinkMessage& message);
    void NotifyFile(const tagFileMessage& message);
    void NotifySticker(const tagStickerMessage& message);

    // Room lines: J, N and K reach the room's chat window only; E and I reach it, or the main view without one.
    void NotifyLineJ(const tagLineJ& line);
    void NotifyLineN(const tagLineN& line);
    void NotifyLineK(const tagLineK& line);
    void NotifyMemberExited(const tagMemberExit& line);
    void NotifyMemberJoined(const tagMemberInvite& line);

private:
    CChatRoomMngr& Rooms() const;
    void DeliverContent(UINT message, const void* record, const tagMessageHeader* header);
    void DeliverToRoom(UINT message, const std::wstring& roomId, const void* record, bool mainViewWithoutWindow);

    CChatRoomMngr* m_rooms = nullptr;
};
