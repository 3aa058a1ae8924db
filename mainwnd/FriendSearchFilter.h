// The friend list's search: which friends a search text finds, and the list of results that replaces the grouped
// friend list while the user types (index groups only, one per first character of the friends' search keys).
#pragma once

#include <string>
#include <vector>

#include "messaging/BuddyInfo.h"
#include "platform/base/String.h"

class CBuddyListCtrl;

// One index group of the results: its one-character name and its friends in the friend-name order of their keys.
struct FriendSearchGroup {
    CString header;
    std::vector<const tagBuddyInfo*> friends;
};

// The words of a search text: trimmed, split at commas and spaces, empty words dropped.
std::vector<CString> SearchWords(const CString& text);
// Only friends of the list (user and friend bits) who are neither hidden nor blocked are ever found.
bool IsSearchable(const tagBuddyInfo& buddy);
// The friend's name matches the word by initial consonants, or the friend's normalised number contains it.
bool MatchesSearchWord(const tagBuddyInfo& buddy, const CString& word);
// The results for the text, each friend once. A friend without a search key joins the group before it, or is left
// out when no group is open yet.
std::vector<FriendSearchGroup> FilterFriends(const BuddyMap& buddies, const CString& text);
// Empties the list and fills it with the results, laid out once at the end.
void FillSearchResults(CBuddyListCtrl& list, const BuddyMap& buddies, const CString& text);
