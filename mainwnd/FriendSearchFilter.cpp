#include "mainwnd/FriendSearchFilter.h"

#include <algorithm>
#include <set>

#include "core/HangulInitials.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/BuddyNameLess.h"
#include "messaging/BuddyFlags.h"

std::vector<CString> SearchWords(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    std::vector<CString> words;
    int position = 0;
    for (CString word = trimmed.Tokenize(L", ", position); position >= 0; word = trimmed.Tokenize(L", ", position)) {
        word.Trim();
        if (!word.IsEmpty())
            words.push_back(word);
    }
    return words;
}

bool IsSearchable(const tagBuddyInfo& buddy) {
    return (buddy.flags & (BUDDY_FLAG_HIDDEN | BUDDY_FLAG_BLOCKED)) == 0 &&
           (buddy.flags & (BUDDY_FLAG_FRIEND | BUDDY_FLAG_USER)) == (BUDDY_FLAG_FRIEND | BUDDY_FLAG_USER);
}

bool MatchesSearchWord(const tagBuddyInfo& buddy, const CString& word) {
    if (MatchInitialConsonants(CString(buddy.name.c_str()), word))
        return true;
    return !word.IsEmpty() && buddy.number.find(word.GetString()) != std::wstring::npos;
}

std::vector<FriendSearchGroup> FilterFriends(const BuddyMap& buddies, const CString& text) {
    std::vector<FriendSearchGroup> groups;
    const std::vector<CString> words = SearchWords(text);
    if (words.empty())
        return groups;

    // Matching first and ordering only the friends found keeps a keystroke cheap; the stable sort keeps the
    // store's key order among equal search keys, as ordering the whole store would.
    std::vector<const tagBuddyInfo*> found;
    for (const auto& [key, buddy] : buddies) {
        if (!IsSearchable(buddy))
            continue;
        for (const CString& word : words) {
            if (MatchesSearchWord(buddy, word)) {
                found.push_back(&buddy);
                break;
            }
        }
    }
    BuddyNameLess less;
    std::stable_sort(found.begin(), found.end(),
                     [&](const tagBuddyInfo* a, const tagBuddyInfo* b) { return less(a->searchKey, b->searchKey); });

    wchar_t header = 0;
    for (const tagBuddyInfo* buddy : found) {
        if (!buddy->searchKey.empty() && (groups.empty() || buddy->searchKey[0] != header)) {
            header = buddy->searchKey[0];
            groups.push_back({CString(header), {}});
        }
        if (!groups.empty())
            groups.back().friends.push_back(buddy);
    }
    return groups;
}

void FillSearchResults(CBuddyListCtrl& list, const BuddyMap& buddies, const CString& text) {
    list.m_bLayoutEnabled = 0;
    list.DeleteAll();
    list.m_nListMode = 1;
    try {
        for (const FriendSearchGroup& group : FilterFriends(buddies, text)) {
            GroupListEntry* entry = list.AddGroup(group.header, GroupListEntry::kOpen, 0, 0, 0);
            for (const tagBuddyInfo* buddy : group.friends)
                list.AddBuddyItem(entry, buddy->name.c_str(), buddy->key.c_str(), buddy->statusMessage.c_str(),
                                  buddy->thumbnail);
        }
    } catch (...) {
        // The results found so far stay; the search never takes the view down.
    }
    list.m_bLayoutEnabled = 1;
    // Results start at their top, wherever the list stood before (the end of the friend list, the last results).
    if (list.GetSafeHwnd())
        list.SendMessage(WM_VSCROLL, SB_TOP, 0);
    list.UpdateLayout();
}
