// CBuddyFindDlg: the modeless add-friend dialog. The user types another user's id; the dialog asks the service for
// that user, shows the found user as one row with the user's small photo from the profile-file server, and adds the
// user to the buddy store on request. While no id is searched the same list shows the people related to the user
// through the contact list who are not friends yet, in two sections, each row with add, hide and block buttons.
// The main view creates it once and shows it again for every later opening; closing it only hides it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "contacts/BuddyAddListCtrl.h"
#include "mainwnd/BuddySearchWnd.h"
#include "messaging/ISearchFriendListener.h"
#include "messaging/IServerListListener.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "res/Resource.h"
#include "ui/BaseDlg.h"

class CSkinScrollWnd;
class CVorbelMainView;
class TCPFileSession;

class CBuddyFindDlg : public CBaseDlg,
                      public TCPFileSessionEventDispatcherWin32,
                      public ISearchFriendListener,
                      public IServerListListener {
    DECLARE_DYNAMIC(CBuddyFindDlg)
public:
    enum { IDD = IDD_BUDDY_FIND };
    static constexpr UINT kListId = 1102;
    static constexpr UINT kSearchStripId = 1103;
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 320;
    static constexpr int kStripHeight = 38;
    static constexpr int kListHeight = 243;

    CBuddyFindDlg();
    ~CBuddyFindDlg() override;

    // Creates the window (hidden) over the main view, which hears of added friends and reloads its friend list.
    BOOL Create(CWnd* pMainView);

    // Back to the start: nothing searched, the strip showing its hint and holding the focus, the sections shown.
    void ResetSearch();
    // Empties the list and fills the two sections again.
    void RefreshSections();
    void FillFriendsIKnow();
    void FillFriendsKnowMe();
    void LayoutControls(int width);
    // An id the service can be searched for: 4 to 20 Latin letters and digits. Checked before anything is sent.
    static bool IsSearchId(const CString& text);

    // The search's answer (status 0: it failed; 1: look at result->found).
    void OnSearchResult(int status, const tagSearchUserResult* result, int value) override;
    // The server list's answer to the found user's photo request.
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;
    // Only the running photo download is current: a replaced one's events find nothing to do.
    bool IsCurrentSession(std::uint64_t id) const override;

    // The last id handed to the search; empty while none is searched.
    CString SearchText;
    CSkinScrollWnd* m_pScrollHost = nullptr;
    CBuddySearchWnd m_wndSearch;
    CBuddyAddListCtrl m_wndList;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter belongs to the search strip and Esc only hides the dialog: neither ends it.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg LRESULT OnAddListCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddySearch(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyListReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Adds the buddies of the store whose flags pass the test, ordered by name, under a group of that title; the
    // group goes again when nobody passes.
    void FillSection(LPCWSTR titleKey, bool (*belongs)(int flags, const std::wstring& key));
    void AddBuddy(const CString& key, const CString& name, const CString& status);
    void OpenBuddyProfile(const CString& key);
    // Hide or block after the user's confirmation.
    void ConfirmFlag(const CString& key, LPCWSTR question, int bit);
    // Ends the found user's photo download (and forgets its server-list request).
    void StopPhotoFetch();
    CVorbelMainView* MainView() const;
    // A message box over this dialog.
    void Tell(const CString& text);

    CWnd* m_pMainView = nullptr;
    // The found user whose photo is being fetched, and the number its server-list request carries.
    std::optional<tagSearchUserResult> m_photoUser;
    int m_nPhotoRequest = 0;
    std::unique_ptr<TCPFileSession> m_photoSession;
    // Cleared when the dialog goes, so a handler that ran a message box knows whether it may go on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
