// What end-to-end tests read of a room window's receiving state: its bubbles, unread count, flashing, quick view
// and serial counter.
#pragma once

#include <string>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "platform/system/Sound.h"

struct ChatReceiveProbe {
    static CVorbelListCtrl& List(CChatDlg& chat) { return chat.m_wndBubbleList; }
    static int Unread(const CChatDlg& chat) { return chat.m_nUnread; }
    static int Flashing(const CChatDlg& chat) { return chat.m_bFlashing; }
    static CString QuickView(const CChatDlg& chat) { return chat.m_wndQuickView.GetText(); }
    static int Serial(const CChatDlg& chat) { return chat.m_nBubbleSerial; }
    static CHARFORMATW& Format(CChatDlg& chat) { return chat.m_chatFormat; }
    static int BubbleCount(CChatDlg* chat) { return chat ? List(*chat).GetCount() : 0; }
    // A click on a link of a bubble, as the bubble list hands its command to the window.
    static void ClickLink(CChatDlg& chat, const std::wstring& command) {
        tagBubbleNotify notify{};
        notify.hdr.hwndFrom = List(chat).m_hWnd;
        notify.hdr.idFrom = kBubbleListId;
        notify.hdr.code = kBubbleNotifyClick;
        notify.command = command.c_str();
        chat.SendMessage(WM_NOTIFY, kBubbleListId, reinterpret_cast<LPARAM>(&notify));
    }

    // The alarm sounds the windows play from now on, kept instead of heard, until the listener goes.
    class SoundListener {
    public:
        SoundListener() {
            Played().clear();
            CChatDlg::s_playSound = &Record;
        }
        ~SoundListener() { CChatDlg::s_playSound = &::PlaySoundW; }
        static std::vector<std::wstring>& Played() {
            static std::vector<std::wstring> played;
            return played;
        }

    private:
        static BOOL Record(LPCWSTR sound, HMODULE, DWORD) {
            Played().push_back(sound ? sound : L"");
            return TRUE;
        }
    };
};
