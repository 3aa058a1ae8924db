// The chat window's member side as tests read it: its participant panel, tool strip, input row, bubble list and room
// state, and the notices and panel entries they show.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/TextConversions.h"
#include "ui/GroupListEntry.h"

struct ChatMembersProbe {
    static CChatParticipantWnd& Panel(CChatDlg& chat) { return chat.m_wndParticipant; }
    static CChatToolBox& Tools(CChatDlg& chat) { return chat.m_wndToolBox; }
    static CRichEditCtrlEx& Input(CChatDlg& chat) { return chat.m_wndInput; }
    static CImageTextButton& SendButton(CChatDlg& chat) { return chat.m_btnSend; }
    static CVorbelListCtrl& Bubbles(CChatDlg& chat) { return chat.m_wndBubbleList; }
    static bool IsGroup(const CChatDlg& chat) { return chat.m_bGroupRoom; }
    static const tagChatRoomInfo* RoomInfo(const CChatDlg& chat) { return chat.m_pRoomInfo; }

    // The panel's member keys, in order.
    static std::vector<std::string> Listed(CChatDlg& chat) {
        std::vector<std::string> keys;
        for (const tagParticipantItem* item : Panel(chat).GetItems())
            keys.push_back(WideToUtf8(item->memberKey));
        return keys;
    }
    // Whether the panel marks the member as typing.
    static bool IsTyping(CChatDlg& chat, const std::wstring& memberKey) {
        for (const tagParticipantItem* item : Panel(chat).GetItems()) {
            if (item->memberKey == memberKey && item->typing)
                return true;
        }
        return false;
    }
    // The notice bands of the bubble list, in order.
    static std::vector<std::string> Notices(CChatDlg& chat) {
        std::vector<std::string> texts;
        CVorbelListCtrl& list = Bubbles(chat);
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!list.GetItem(i)->notice.empty())
                texts.push_back(WideToUtf8(list.GetItem(i)->notice));
        }
        return texts;
    }
    // Hands the window the friends (key, name) a person picked in the invite dialog; the window's answer.
    static LRESULT Invite(CChatDlg& chat, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& friends) {
        std::vector<GroupListEntry> entries(friends.size());
        std::vector<GroupListEntry*> list;
        for (std::size_t i = 0; i < friends.size(); ++i) {
            entries[i].nKind = GroupListEntry::kItem;
            entries[i].strKey = friends[i].first;
            entries[i].strText = friends[i].second;
            list.push_back(&entries[i]);
        }
        return chat.SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&list), 0);
    }
};
