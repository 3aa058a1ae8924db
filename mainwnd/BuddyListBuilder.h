// Builds the whole friend list from the buddy store, the user's groups in the group database and the remembered
// open state of every group. The list is never changed piece by piece: it is emptied and filled again.
#pragma once

class CBuddyListCtrl;
class CBuddyMngr;
class CConfig;
class CGroupDatabase;
class CUserSetting;

// The fixed names of the two groups above the user's own.
extern const wchar_t kNewBuddyGroupName[];
extern const wchar_t kFavoriteGroupName[];

// Writes the open state of every group of the list into the document: only while the list holds a friend, and only
// under a name that already holds a value there.
void SaveGroupStates(CBuddyListCtrl& list, CConfig& groupStates);

// Empties the list and fills it: new friends, favourites, the user's groups, then one index group per first
// character of the friends' search keys; hidden, blocked and unlisted friends are left out. A closed or failing
// group database only leaves the user's groups out.
void BuildBuddyList(CBuddyListCtrl& list, CBuddyMngr& buddies, CGroupDatabase& groups, CConfig& groupStates,
                    CUserSetting& settings);
