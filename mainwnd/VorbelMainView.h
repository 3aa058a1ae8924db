// CVorbelMainView: the window that fills the main frame after login: the account strip, the two tabs (friends and
// chats), the search strip with the friend list on the first tab and the room list on the second. It owns the lists,
// the room-list hint, the group database and the placement of the chat windows it opens, and it is the only place
// that creates chat windows. The frame creates it hidden, binds it to the account at login (OpenUserData), shows it,
// and resets it at log-out (ResetAtLogout).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainwnd/AccountWnd.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/BuddySearchWnd.h"
#include "mainwnd/ChatListCtrl.h"
#include "mainwnd/GroupDatabase.h"
#include "mainwnd/MainViewDialogs.h"
#include "ui/BaseView.h"
#include "ui/VorbelInfoTip.h"
#include "messaging/NameNumberPair.h"

class CProfilePhotoCache;
class CSkinScrollWnd;
struct tagChatRoomInfo;

class CVorbelMainView : public CBaseView {
    DECLARE_DYNAMIC(CVorbelMainView)
public:
    static constexpr UINT kAccountStripId = 1100;
    static constexpr UINT kSearchStripId = 1101;
    static constexpr UINT kListId = 1102;
    static constexpr int kAccountHeight = 75;
    static constexpr int kTabHeight = 30;
    static constexpr int kSearchHeight = 38;
    // How far each new chat window is placed from the one before.
    static constexpr int kCascadeStep = 30;

    CVorbelMainView();
    ~CVorbelMainView() override;

    // Creates the view as a child of the frame (hidden unless the style says WS_VISIBLE).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Binds the view to the account that just logged in: group database, skin, preferences, group and hint states,
    // the friend list, the screen size, the first tab.
    void OpenUserData();
    // Registers the room when it is new, then opens its window.
    void OpenRoom(const CString& roomId, const CString& roomName, int minimised);
    // Opens the window of a registered room; an unknown room id is ignored.
    void OpenRoomWindow(int minimised, const CString& roomId);
    void ShowChatListTip();
    void HideChatListTip();
    void ShowFavoriteGroup(int show);
    void ShowNewBuddyGroup(int show);
    void ReloadBuddyList();
    // Log-out: ends the session and the account's windows, saves the group states and hints, closes the group
    // database, empties the lists and forgets the account; after a completed login the login view then offers the
    // existing number.
    void ResetAtLogout(BOOL wasLoggedIn);
    void RefreshSkin();
    // The settings dialog (tray menu): 0 at once while nobody is logged in; an open one comes to the front, else it
    // runs modally over the dim overlay.
    int OpenSettings();
    // Hides the find-friend dialog when it is open (the frame went to the notification area).
    void HideFindDialog();

    // Group rooms (MainViewRooms.cpp): a new group room with the entries' friends, opened in front; the same without
    // a window for a chat window that invites more people, returning the room id.
    void StartGroupChat(const std::vector<GroupListEntry*>& entries);
    CString CreateGroupRoom(const std::vector<NameNumberPair>& members);
    // The copy-to-group entries (MainViewGroups.cpp): the group names by command id, as many as the command range
    // holds, in the database's row order; also kept in m_mapGroupMenu.
    const std::map<UINT, CString>& FillGroupMenuMap();
    // Profile photos (MainViewPhotos.cpp): a friend gets the skin's default picture in the store and the lists; the
    // own photo falls back to the skin's account picture (unchanged when that does not load).
    void SetDefaultBuddyPhoto(const CString& key);
    // The lists' pop-ups (MainViewMenus.cpp): the pop-up of menu 314 for a right click at the client point of the
    // visible list, trimmed for what is there and what is selected, or null when nothing is offered; menu receives
    // the loaded menu and must outlive the result.
    CMenu* PrepareListMenu(CMenu& menu, CPoint point);
    void ShowListMenu(CPoint point);
    // The new-friends group's close button: no friend is new any more.
    void ClearNewBuddyMarks();
    // A press on the own photo: the own-profile dialog over the dim overlay (MainViewPhotos.cpp); nothing without a
    // photo.
    void EditOwnProfile(Gdiplus::Bitmap* photo);
    // The photo fetches of the account (made on first use, on the GUI thread).
    CProfilePhotoCache& Photos();
    // An own-photo upload ended (the whole photo arrived, or the thumbnail or photo failed): a failure is told to
    // the user, and once no chosen photo is on its way any more the photo shown before the first of them comes back.
    void OnOwnPhotoUploadEnded(bool succeeded);
    void LoadOwnPhotoFallback();

    // The dialogs of other windows the view opens (made on first use by s_dialogsFactory, else none).
    IMainViewDialogs& Dialogs();
    static MainViewDialogsFactory s_dialogsFactory;

    bool IsFriendsTab() const;
    // Shows the friends tab (true) or the chats tab.
    void SelectTab(bool friends);

    CBuddyListCtrl m_wndBuddyList;
    CChatListCtrl m_wndChatList;
    CAccountWnd m_wndAccount;
    CBuddySearchWnd m_wndBuddySearch;
    CRect m_rcTab1{0, 0, 0, 0};
    CRect m_rcTab2{0, 0, 0, 0};
    CVorbelInfoTip m_infoTip;
    CPoint m_ptCascade{0, 0};
    CRect m_rcChatWnd{0, 0, 0, 0};
    HWND m_hLastChatWnd = nullptr;
    CSkinScrollWnd* m_pBuddyListScroll = nullptr;
    CSkinScrollWnd* m_pChatListScroll = nullptr;
    CGroupDatabase m_dbGroup;
    // The name of the user group whose header was right-clicked last. Its name, not its entry: a search may rebuild
    // the list while the pop-up menu is open.
    CString m_strPopupGroup;
    // Set while an account's data is bound (OpenUserData to the log-out reset).
    bool m_bUserDataOpen = false;
    // The name the unreadable group database was given when it was set aside.
    CString m_strGroupsAside;
    std::map<UINT, CString> m_mapGroupMenu;
    std::unique_ptr<CProfilePhotoCache> m_pPhotoCache;
    std::unique_ptr<IMainViewDialogs> m_pDialogs;
    // The own photo the server holds as far as the view knows, kept while chosen photos are on their way, and a
    // copy of each of those in the order they upload (the uploads end in that order).
    std::unique_ptr<Gdiplus::Bitmap> m_pPhotoBeforeEdit;
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_pendingPhotos;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;

    // What the frame asked of the view, for those who check the frame's calls.
    int m_nOpenUserDataCalls = 0;
    int m_nResetCalls = 0;
    BOOL m_bLastResetWasLoggedIn = FALSE;
    CString m_strLastRoomOpened;
    int m_nChatCommands = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnRoomOpenForMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRoomOpen(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatListOpenRoom(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListMouseEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenSelection(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInfoTipClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnChatWithSelection();
    afx_msg void OnOpenSelectedRoom();
    // Search, rooms, groups, friend standing and profile lines, each in a file of its own.
    afx_msg LRESULT OnBuddySearch(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProfileLine(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGroupChat();
    afx_msg void OnLeaveRooms();
    afx_msg void OnAddGroup();
    afx_msg void OnRenameGroup();
    afx_msg void OnDeleteGroup();
    afx_msg void OnRemoveFromGroup();
    afx_msg void OnChatWithGroup();
    afx_msg void OnCopyToGroup(UINT id);
    afx_msg void OnSetFavorite();
    afx_msg void OnUnsetFavorite();
    afx_msg void OnHideBuddy();
    afx_msg void OnBlockBuddy();
    afx_msg LRESULT OnRoomCreatedLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMemberExited(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRoomTitleLine(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMembersJoined(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyListReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyStoreChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatSettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatWindowRect(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInviteBuddies(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMemoChat(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyPhotoClicked(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewProfile();
    afx_msg LRESULT OnOpenBuddyFind(WPARAM wParam, LPARAM lParam);
    // The group database could not be read at login (wParam 1: set aside and begun anew; 0: left closed).
    afx_msg LRESULT OnGroupsUnreadable(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Stores the friend list's open group states when the list shows the normal groups of a logged-in account.
    void SaveOpenStates();
    void ShowChatWindow(tagChatRoomInfo* pRoom, int minimised, const CString& roomId);
    // Resets the cascade to the origin when a chat window placed at it would leave the screen.
    void FitCascade();
    void FitToFrame(CWnd* frame);
    void PaintTabs(CDC* pDC, int width);
    // The id of a new group room: the own id and the server clock, made unique within the run.
    CString NewGroupRoomId();
    // Asks for the profile-file server; its answer fetches the person's photo.
    void RequestPhotoOf(const std::wstring& key);
    // The friend profile dialog of the first selected friend, over the dim overlay.
    void ShowBuddyProfile(const CString& key);
    // Puts the chosen photo file in place of the own photo and asks for the server it is uploaded to; false when
    // the file is no picture (nothing changes).
    bool ReplaceOwnPhoto(const CString& path);
    // Whether a chat window's rectangle was stored once since the view was made.
    int m_bChatRectStored = 0;
    CString m_strLastRoomClock;
    int m_nRoomIdSuffix = 0;
};

// The main view, set when its window is created; other windows use it to have the friend list rebuilt.
extern CVorbelMainView* g_pMainView;
