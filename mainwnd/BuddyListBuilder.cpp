/*
 * Sorts the friends by name and turns them into list rows, where one friend can get several rows
 * with the same key: in an index group, in user groups, and among new friends and favourites.
 * Groups are added first and in display order, except the index groups, which appear as the sorted
 * walk reaches them. Open states travel through the config as text. SaveGroupStates has to run
 * before BuildBuddyList if the states on screen are to survive, since the build discards the
 * entries that hold them.
 */
#include "mainwnd/BuddyListBuilder.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Config.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/BuddyNameLess.h"
#include "mainwnd/GroupDatabase.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"

const wchar_t kNewBuddyGroupName[] = L"새로운 친구";
const wchar_t kFavoriteGroupName[] = L"즐겨찾기";

namespace {

int StateOf(CConfig& groupStates, const std::wstring& name) {
    // A name without a stored value counts as open. Any text other than "1" means closed, which is
    // what SaveGroupStates has to write to match.
    return groupStates.GetValue(name.c_str(), L"1") == L"1" ? GroupListEntry::kOpen : GroupListEntry::kClosed;
}

bool Listed(int flags) {
    // Both USER and FRIEND must be set and neither BLOCKED nor HIDDEN: USER | FRIEND | NEW passes,
    // USER | FRIEND | HIDDEN does not.
    return (flags & BUDDY_FLAG_USER) && (flags & BUDDY_FLAG_FRIEND) && !(flags & BUDDY_FLAG_BLOCKED) &&
           !(flags & BUDDY_FLAG_HIDDEN);
}

}  // namespace

void SaveGroupStates(CBuddyListCtrl& list, CConfig& groupStates) {
    if (list.GetItemCount() == 0)
        return;
    // The number of groups isn't asked for; a null entry marks the end.
    for (int i = 0;; ++i) {
        const GroupListEntry* group = list.GetGroupAt(i);
        if (!group)
            break;
        // The empty default tells a missing name from a stored state, so this updates known names
        // and adds no new ones.
        if (groupStates.GetValue(group->strText, L"").IsEmpty())
            continue;
        CString state;
        state.Format(L"%d", group->nState);
        groupStates.SetValue(group->strText, state);
    }
}

void BuildBuddyList(CBuddyListCtrl& list, CBuddyMngr& buddies, CGroupDatabase& groups, CConfig& groupStates,
                    CUserSetting& settings) {
    // AddBuddyItem asks for a layout after each row, so layout is held off until the list is
    // complete.
    list.m_bLayoutEnabled = 0;
    list.DeleteAll();

    // Equal names keep the store's key order: a multimap puts an equal key after the ones present.
    std::multimap<std::wstring, const tagBuddyInfo*, BuddyNameLess> sorted;
    // The map points at the store's records, so the store must not change until the walk below is
    // done.
    for (const auto& [key, buddy] : buddies.GetBuddies())
        sorted.emplace(buddy.name, &buddy);

    GroupListEntry* newGroup = nullptr;
    GroupListEntry* favoriteGroup = nullptr;
    // This group starts open on each build, as its state isn't read from the config.
    if (settings.m_showNewBuddy && buddies.HasNewBuddy())
        newGroup = list.AddGroup(kNewBuddyGroupName, GroupListEntry::kOpen, 0, 1, 0);
    if (settings.m_showFavorite) {
        // The setting is switched off just when there are friends and none is a favourite. An
        // empty store proves nothing about favourites, so the setting survives it.
        if (!buddies.HasFavoriteBuddy() && !buddies.GetBuddies().empty())
            settings.SetShowFavorite(0);
        else
            favoriteGroup = list.AddGroup(kFavoriteGroupName, StateOf(groupStates, kFavoriteGroupName), 0, 0, 0);
    }

    // The user's groups by their stored (UTF-8) names, for the memberships.
    std::map<std::string, GroupListEntry*> userGroups;
    const bool dbOpen = groups.IsOpen();
    if (dbOpen) {
        try {
            if (groups.TableExists("group_table")) {
                for (CppSQLite3Query q = groups.Db().execQuery("select * from group_table"); !q.eof(); q.nextRow()) {
                    const std::string stored = q.fieldValue(0);
                    const std::wstring name = Utf8ToWide(stored);
                    // The key stays in UTF-8 as stored, so membership rows can be matched without
                    // converting them. Groups without members are added too.
                    userGroups[stored] = list.AddGroup(name.c_str(), StateOf(groupStates, name), 1, 0, 0);
                }
            }
        } catch (...) {
            // The groups read so far stay.
        }
    }

    // Every membership in one pass: the member column has no index, so asking per friend would scan the table once
    // for each friend. Rows come in the table's order, as a per-friend query would return them.
    std::unordered_map<std::string, std::vector<std::string>> memberships;
    if (dbOpen) {
        try {
            if (groups.TableExists("group_member")) {
                for (CppSQLite3Query q = groups.Db().execQuery(CGroupDatabase::kAllMemberships); !q.eof(); q.nextRow())
                    memberships[q.fieldValue(1)].emplace_back(q.fieldValue(0));
            }
        } catch (...) {
            // The memberships read so far stay.
        }
    }

    // Walks the friends by name and starts an index group when the first character of the search
    // key changes. It compares with the previous character alone, so friends sharing one need to
    // be adjacent in the name order.
    wchar_t initial = L'?';
    GroupListEntry* indexGroup = nullptr;
    bool pending = false;
    std::wstring pendingName;
    int pendingState = GroupListEntry::kOpen;
    for (const auto& [name, buddy] : sorted) {
        if (!buddy->searchKey.empty() && buddy->searchKey[0] != initial) {
            initial = buddy->searchKey[0];
            // The group is just noted here and added with its first listed friend. If A has a
            // blocked friend only and B a listed one, B overwrites the pending A and no empty A
            // group appears.
            pending = true;
            pendingName.assign(1, initial);
            pendingState = StateOf(groupStates, pendingName);
        }
        if (!indexGroup && !pending)
            continue;
        if (!Listed(buddy->flags))
            continue;
        if (pending) {
            indexGroup = list.AddGroup(pendingName.c_str(), pendingState, 0, 0, 0);
            pending = false;
        }
        const wchar_t* key = buddy->key.c_str();
        list.AddBuddyItem(indexGroup, buddy->name.c_str(), key, buddy->statusMessage.c_str(), buddy->thumbnail);
        // Store keys are wide strings while the table holds UTF-8, hence the conversion before the
        // lookup.
        if (auto member = memberships.find(WideToUtf8(buddy->key)); member != memberships.end()) {
            for (const std::string& group : member->second) {
                auto it = userGroups.find(group);
                // A membership can name a group that wasn't read, and such a row is skipped.
                if (it != userGroups.end())
                    list.AddBuddyItem(it->second, buddy->name.c_str(), key, buddy->statusMessage.c_str(),
                                      buddy->thumbnail);
            }
        }
        if (newGroup && (buddy->flags & BUDDY_FLAG_NEW))
            list.AddBuddyItem(newGroup, buddy->name.c_str(), key, buddy->statusMessage.c_str(), buddy->thumbnail);
        if (favoriteGroup && (buddy->flags & BUDDY_FLAG_FAVORITE))
            list.AddBuddyItem(favoriteGroup, buddy->name.c_str(), key, buddy->statusMessage.c_str(), buddy->thumbnail);
    }

    // The flag has to be back on before the call, so that this one layout covers all the rows.
    list.m_bLayoutEnabled = 1;
    list.UpdateLayout();
}
