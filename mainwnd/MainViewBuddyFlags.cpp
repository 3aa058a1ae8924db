// The main view's commands that change the standing of the selected friends: favourite marks, hiding and blocking.
// The buddy store tells the server (and, for a block, the friend's chat window); the friend list is rebuilt.
#include <algorithm>

#include "core/Config.h"
#include "core/UserSetting.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "platform/windows/WindowGuard.h"

namespace {

// The friends of the selected entries, each once: a friend listed in two groups may be selected in both, and a
// toggled flag changed twice would end where it began.
std::vector<std::wstring> KeysOf(const std::vector<GroupListEntry*>& selection) {
    std::vector<std::wstring> keys;
    for (const GroupListEntry* entry : selection) {
        if (entry->IsGroup() || std::find(keys.begin(), keys.end(), entry->strKey.str()) != keys.end())
            continue;
        keys.push_back(entry->strKey.str());
    }
    return keys;
}

// Changes the stored flag word of each friend; keys the store does not hold are skipped. True when there was a key.
bool ChangeFlags(const std::vector<std::wstring>& keys, int bit, bool toggle, bool set) {
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    for (const std::wstring& key : keys) {
        const tagBuddyInfo* buddy = store.FindBuddy(key);
        if (!buddy)
            continue;
        const int flags = toggle ? buddy->flags ^ bit : set ? buddy->flags | bit : buddy->flags & ~bit;
        store.UpdateBuddyFlags(flags, true, key);
    }
    return !keys.empty();
}

}  // namespace

void CVorbelMainView::OnSetFavorite() {
    if (!ChangeFlags(KeysOf(m_wndBuddyList.m_selection), BUDDY_FLAG_FAVORITE, false, true))
        return;
    CUserSetting::GetInstance()->m_showFavorite = 1;
    GetUserConfig().SetValue(L"ShowFavorite", L"1");
    ReloadBuddyList();
}

void CVorbelMainView::OnUnsetFavorite() {
    if (!ChangeFlags(KeysOf(m_wndBuddyList.m_selection), BUDDY_FLAG_FAVORITE, false, false))
        return;
    CUserSetting::GetInstance()->m_showFavorite = 1;
    GetUserConfig().SetValue(L"ShowFavorite", L"1");
    ReloadBuddyList();
}

void CVorbelMainView::OnHideBuddy() {
    const std::vector<GroupListEntry*> selection = m_wndBuddyList.m_selection;
    if (selection.empty())
        return;
    // The entries are gone when the list is rebuilt while the question is open: their keys are kept.
    const std::vector<std::wstring> keys = KeysOf(selection);
    CString question;
    question.Format(
        L"%s 님을 친구목록에서 숨기시겠습니까? \r\n\r\n 숨김 친구가 보낸 메시지는 수신이 가능하며, 숨김 해제는 "
        L"환경설정 >  친구 관리에서 할 수 있습니다.",
        selection.front()->strText.GetString());
    CWindowGuard guard(this);
    if (AskUser(this, question, INFOR_BTN_OKCANCEL) != IDOK || !guard)
        return;
    if (ChangeFlags(keys, BUDDY_FLAG_HIDDEN, true, false))
        ReloadBuddyList();
}

void CVorbelMainView::OnBlockBuddy() {
    const std::vector<GroupListEntry*> selection = m_wndBuddyList.m_selection;
    if (selection.empty())
        return;
    CString question;
    question.Format(
        L"%s 님을 차단하시겠습니까? \r\n\r\n 차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 해제는 "
        L"환경설정 > 친구 관리에서 할 수 있습니다.",
        selection.front()->strText.GetString());
    CWindowGuard guard(this);
    if (AskUser(this, question, INFOR_BTN_OKCANCEL) != IDOK || !guard)
        return;
    // The selection is read again: what is selected now is blocked.
    if (ChangeFlags(KeysOf(m_wndBuddyList.m_selection), BUDDY_FLAG_BLOCKED, true, false))
        ReloadBuddyList();
}
