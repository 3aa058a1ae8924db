// What end-to-end tests read of a room window's receiving state: its bubbles, unread count, flashing, quick view
// and serial counter.
#pragma once

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"

struct ChatReceiveProbe {
    static CVorbelListCtrl& List(CChatDlg& chat) { return chat.m_wndBubbleList; }
    static int Unread(const CChatDlg& chat) { return chat.m_nUnread; }
    static int Flashing(const CChatDlg& chat) { return chat.m_bFlashing; }
    static CString QuickView(const CChatDlg& chat) { return chat.m_wndQuickView.GetText(); }
    static int Serial(const CChatDlg& chat) { return chat.m_nBubbleSerial; }
    static int BubbleCount(CChatDlg* chat) { return chat ? List(*chat).GetCount() : 0; }
};
