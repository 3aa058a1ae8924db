// The main view's group commands: new, renamed and deleted groups, friends copied into and removed from groups, and
// a chat with a group's members. Every change of the group database ends with the friend list rebuilt.
#include "core/CppSQLite3Exception.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/VorbelMainView.h"
#include "platform/windows/WindowGuard.h"
#include "ui/GroupNameInput.h"

namespace {

constexpr int kConstraintError = 19;  // SQLite's code for a name already in use

void ShowDuplicateName(CWnd* parent) {
    AskUser(parent, L"동일한 이름의 그룹이 존재합니다.\r\n다른 이름을 입력하세요.", INFOR_BTN_OK);
}

// The name typed into the group-name prompt; empty when the prompt was cancelled or left blank.
CString PromptGroupName(CWnd* parent) {
    DimScope dim;
    CGroupNameInput prompt(parent);
    if (prompt.DoModal() != IDOK)
        return CString();
    CString name = prompt.GetGroupName();
    name.Trim();
    return name;
}

}  // namespace

const std::map<UINT, CString>& CVorbelMainView::FillGroupMenuMap() {
    m_mapGroupMenu.clear();
    try {
        if (!m_dbGroup.IsOpen() || !m_dbGroup.TableExists("group_table") || m_dbGroup.GroupCount() == 0)
            return m_mapGroupMenu;
        UINT id = kCmdCopyToGroupFirst;
        // Only ids the command range takes are handed out, so every entry of the menu works.
        for (const std::wstring& name : m_dbGroup.GroupNames()) {
            if (id > kCmdCopyToGroupLast)
                break;
            m_mapGroupMenu[id++] = name.c_str();
        }
    } catch (...) {
        m_mapGroupMenu.clear();
    }
    return m_mapGroupMenu;
}

void CVorbelMainView::OnAddGroup() {
    CWindowGuard guard(this);
    const CString name = PromptGroupName(this);
    if (name.IsEmpty() || !guard || !m_dbGroup.IsOpen())
        return;
    try {
        m_dbGroup.CreateGroup(name.str());
    } catch (const CppSQLite3Exception& e) {
        if (e.ErrorCode() == kConstraintError)
            ShowDuplicateName(this);
        return;
    }
    ReloadBuddyList();
}

void CVorbelMainView::OnRenameGroup() {
    if (m_strPopupGroup.IsEmpty())
        return;
    const CString oldName = m_strPopupGroup;
    CWindowGuard guard(this);
    const CString name = PromptGroupName(this);
    if (name.IsEmpty() || !guard || !m_dbGroup.IsOpen())
        return;
    try {
        m_dbGroup.RenameGroup(name.str(), oldName.str());
    } catch (const CppSQLite3Exception& e) {
        if (e.ErrorCode() == kConstraintError)
            ShowDuplicateName(this);
    }
    ReloadBuddyList();
}

void CVorbelMainView::OnDeleteGroup() {
    CWindowGuard guard(this);
    if (AskUser(this, L"그룹을 삭제하시겠습니까?\r\n그룹만 삭제되고, 친구는 삭제되지 않습니다.", INFOR_BTN_OKCANCEL) !=
            IDOK ||
        !guard)
        return;
    if (!m_dbGroup.IsOpen() || m_strPopupGroup.IsEmpty())
        return;
    try {
        m_dbGroup.DeleteGroup(m_strPopupGroup.str());
    } catch (...) {
    }
    ReloadBuddyList();
}

void CVorbelMainView::OnRemoveFromGroup() {
    const std::vector<GroupListEntry*> selection = m_wndBuddyList.m_selection;
    if (selection.size() != 1 || !m_dbGroup.IsOpen())
        return;
    const GroupListEntry* group = m_wndBuddyList.GetItemGroup(selection.front());
    if (!group)
        return;
    try {
        m_dbGroup.RemoveMember(group->strText.str(), selection.front()->strKey.str());
    } catch (...) {
    }
    ReloadBuddyList();
}

void CVorbelMainView::OnChatWithGroup() {
    if (m_strPopupGroup.IsEmpty())
        return;
    // The group as the list shows it now; a list rebuilt for a search shows no user group, and nothing starts.
    const GroupListEntry* group = nullptr;
    for (int g = 0; !group && m_wndBuddyList.GetGroupAt(g); ++g) {
        const GroupListEntry* candidate = m_wndBuddyList.GetGroupAt(g);
        if (candidate->nKind == GroupListEntry::kUserGroup && candidate->strText == m_strPopupGroup)
            group = candidate;
    }
    if (!group) {
        m_strPopupGroup.Empty();
        return;
    }
    std::vector<GroupListEntry*> members;
    for (GroupListEntry* item = m_wndBuddyList.GetFirstItem(group); item; item = m_wndBuddyList.GetNextEntry(item))
        members.push_back(item);
    if (members.empty())
        AskUser(this,
                L"해당 그룹에 친구가 없어 대화를 시작할 수 없습니다.\r\n친구를 추가하고 다시 대화를 시작해주세요.",
                INFOR_BTN_OK);
    else if (members.size() == 1)
        OpenRoom(members.front()->strKey, members.front()->strText, 0);
    else
        StartGroupChat(members);
    m_strPopupGroup.Empty();
}

void CVorbelMainView::OnCopyToGroup(UINT id) {
    const auto found = m_mapGroupMenu.find(id);
    if (found == m_mapGroupMenu.end())
        return;
    const CString group = found->second;
    const std::vector<GroupListEntry*> selection = m_wndBuddyList.m_selection;
    if (selection.empty())
        return;
    try {
        for (const GroupListEntry* entry : selection)
            m_dbGroup.CopyMember(group.str(), entry->strKey.str());
    } catch (...) {
        // Friends copied before the failure stay copied.
    }
    ReloadBuddyList();
}
