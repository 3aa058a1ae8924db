// The main view's answer to the search strip: the friend list shows the search results while a text is searched
// and returns to its groups when the search ends.
#include "mainwnd/FriendSearchFilter.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"

LRESULT CVorbelMainView::OnBuddySearch(WPARAM wParam, LPARAM lParam) {
    try {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        if (wParam && text) {
            FillSearchResults(m_wndBuddyList, CBuddyMngr::GetInstance().GetBuddies(), CString(text));
        } else {
            // The search's groups are all open and are not the user's: the list is emptied first, so the rebuild
            // takes the saved open states instead of storing the search's over them.
            m_wndBuddyList.DeleteAll();
            m_wndBuddyList.m_nListMode = 0;
            ReloadBuddyList();
        }
    } catch (...) {
        m_wndBuddyList.m_bLayoutEnabled = 1;
    }
    return 0;
}
