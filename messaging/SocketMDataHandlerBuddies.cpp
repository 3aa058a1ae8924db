// The incoming buddy and presence lines: "S" (a profile changed), "Q" (a user who knows the user), "D:U" (a buddy
// removed), "F" (buddies with names and status messages) and "!:?" (a relation changed). All but "S" are applied to
// the buddy store here before the main view hears which buddies changed.
#include "messaging/BuddyMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"

void CSocketMDataHandler::OnLineS(const std::vector<std::wstring>& fields) {
    tagLineS line;
    line.buddyId = Field(fields, 1);
    line.text = Field(fields, 2);
    line.kind = MapProfileKind(Field(fields, 3));
    // A name or status message is the rest of the line, colons and all.
    line.value = FieldsFrom(fields, 4);
    SendMessageW(m_notifier.mainViewWnd, UWM_LINE_S_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
}

void CSocketMDataHandler::OnLineQ(const std::vector<std::wstring>& fields) {
    const std::wstring id = Field(fields, 1);
    if (id == m_userId)
        return;
    CBuddyMngr& buddies = Buddies();
    tagBuddyChange change;
    change.buddyId = id;
    change.changeKind = BUDDY_CHANGE_FRIEND;
    if (const tagBuddyInfo* buddy = buddies.FindBuddy(id)) {
        change.oldFlags = buddy->flags;
        change.newFlags = buddy->flags | BUDDY_FLAG_I_KNOW;
        buddies.UpdateBuddyFlags(change.newFlags, false, id);
    } else {
        change.newFlags = BUDDY_FLAG_USER | BUDDY_FLAG_I_KNOW;
        buddies.AddBuddy(id, L"", L"", change.newFlags, true);
    }
    SendMessageW(m_notifier.mainViewWnd, UWM_BUDDY_CHANGED, reinterpret_cast<WPARAM>(&change), 0);
}

void CSocketMDataHandler::OnLineD(const std::vector<std::wstring>& fields) {
    const std::wstring id = Field(fields, 2);
    if (Field(fields, 1) != L"U" || id.empty())
        return;
    CBuddyMngr& buddies = Buddies();
    const tagBuddyInfo* buddy = buddies.FindBuddy(id);
    if (!buddy)
        return;
    tagBuddyChange change{id, buddy->flags, 0, BUDDY_CHANGE_REMOVED};
    buddies.RemoveBuddy(id);
    SendMessageW(m_notifier.mainViewWnd, UWM_BUDDY_CHANGED, reinterpret_cast<WPARAM>(&change), 0);
}

void CSocketMDataHandler::OnLineF(const std::vector<std::wstring>& fields) {
    CBuddyMngr& buddies = Buddies();
    std::vector<tagBuddyChange> changes;
    for (const std::wstring& entry : fields) {
        std::vector<std::wstring> parts;
        Split(parts, entry, L":");
        const std::wstring key = Field(parts, 0);
        if (key.empty())
            continue;
        std::wstring name = Field(parts, 1);
        if (name.empty())
            name = key;
        const std::wstring status = Field(parts, 2);
        if (tagBuddyInfo* buddy = buddies.FindBuddy(key)) {
            if (buddy->name.empty()) {
                changes.push_back(tagBuddyChange{key, buddy->flags, buddy->flags, BUDDY_CHANGE_NAMED});
                buddies.SetBuddyName(key, name);
                buddies.SetBuddyStatusMessage(key, status);
            }
            // The add request sent for this buddy is confirmed: now the friend request follows, once, so a later
            // list naming the buddy cannot make it a friend again after the user has undone that.
            if (buddy->addPending) {
                buddy->addPending = false;
                SendBuddyCommand(key, BuddyFlagsToWire(buddy->flags), BUDDY_CHANGE_FRIEND);
            }
        } else if (key != m_userId) {
            buddies.AddBuddy(key, name, status, BUDDY_FLAG_USER, false);
            changes.push_back(tagBuddyChange{key, 0, BUDDY_FLAG_USER, BUDDY_CHANGE_LISTED});
        }
    }
    if (!changes.empty())
        SendMessageW(m_notifier.mainViewWnd, UWM_BUDDY_LIST_RECEIVED, reinterpret_cast<WPARAM>(&changes), 0);
}

void CSocketMDataHandler::OnBuddyNotice(const std::vector<std::wstring>& fields) {
    const std::wstring operation = Field(fields, 5);
    if (operation != L"Q" && operation != L"D")
        return;
    int flags = BuddyFlagsFromWire(ReadDecimal(Field(fields, 4)), L"3", L"");
    if (flags == 0)
        return;
    const std::wstring id = Field(fields, 3);
    CBuddyMngr& buddies = Buddies();
    const tagBuddyInfo* buddy = buddies.FindBuddy(id);
    if (buddy && buddy->flags == flags)
        return;
    int kind = 0;
    if (operation == L"D") {
        const std::wstring sub = Field(fields, 6);
        const bool on = Field(fields, 7) == L"O";
        if (sub == L"H") {
            kind = on ? BUDDY_CHANGE_HIDE : BUDDY_CHANGE_UNHIDE;
        } else if (sub == L"L") {
            kind = on ? BUDDY_CHANGE_FAVORITE : BUDDY_CHANGE_UNFAVORITE;
        } else if (sub == L"B") {
            kind = BUDDY_CHANGE_BLOCK;
        } else if (sub == L"A") {
            kind = BUDDY_CHANGE_UNBLOCK;
        } else if (sub == L"D") {
            kind = BUDDY_CHANGE_REMOVED;
        } else {
            return;
        }
    } else {
        kind = BUDDY_CHANGE_FRIEND;
        flags |= BUDDY_FLAG_NEW;
    }
    tagBuddyChange change{id, 0, flags, kind};
    if (kind == BUDDY_CHANGE_REMOVED) {
        if (!buddies.RemoveBuddy(id))
            return;
    } else if (buddy) {
        change.oldFlags = buddy->flags;
        buddies.UpdateBuddyFlags(flags, false, id);
    } else {
        if (id == m_userId)
            return;
        buddies.AddBuddy(id, L"", L"", flags, true);
    }
    SendMessageW(m_notifier.mainViewWnd, UWM_BUDDY_CHANGED, reinterpret_cast<WPARAM>(&change), 0);
}
