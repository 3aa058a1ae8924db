// CBuddyProfileDlg: the small modal dialog that shows one friend: a large photo across the top, the name and phone
// number on a shaded band over its lower edge, the status message below, a favourite star and, for registered
// friends, a chat button that opens the one-to-one chat. It fetches the friend's large photo from the profile-file
// server each time it opens and keeps the file in the user's data folder.
#pragma once

#include <memory>
#include <string>

#include "messaging/BuddyInfo.h"
#include "messaging/IServerListListener.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "ui/BaseDlg.h"
#include "ui/DialogTip.h"

class CImageButton;
class TCPFileSession;

class CBuddyProfileDlg : public CBaseDlg, public TCPFileSessionEventDispatcherWin32, public IServerListListener {
    DECLARE_DYNAMIC(CBuddyProfileDlg)
public:
    enum { IDD = 320 };
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 333;
    // The widest the name is drawn before it is cut.
    static constexpr int kNameMaxWidth = 130;

    // Looks the key up in the buddy store and asks for the server record of the account's country, whose answer
    // starts the photo download. The second text is not used.
    CBuddyProfileDlg(CWnd* pParent, const std::wstring& key, const std::wstring& unused = std::wstring());
    ~CBuddyProfileDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The phone text shown beside the name: dashed for a domestic number, the key itself for another country's,
    // empty for a contact that is not a registered friend.
    CString FormatPhoneNumber() const;
    // Starts the large photo download from the profile-file server, replacing any running one.
    void RequestLargePhoto(const std::string& host, const std::string& port);

    // Where the downloaded photo lands: the user folder and "#" + the key's digest + ".png".
    std::wstring PhotoFilePath() const;
    // Only a registered friend who is neither blocked nor hidden can be made a favourite or stop being one.
    bool CanChangeFavorite() const;
    // Only the download started last reports to the dialog.
    bool IsCurrentSession(std::uint64_t id) const override;

    // How the dialog tells the user that the favourite changed (a message box), and opens a photo file (the shell).
    // Tests put their own in.
    static int (*s_inform)(CWnd* parent, LPCWSTR text);
    static void (*s_openFile)(const std::wstring& path);

    // The downloaded photo, null until one has been loaded.
    Gdiplus::Image* m_pDownloadedPhoto = nullptr;
    // A copy of the buddy's record; empty when the key is not in the store. Its photo is the dialog's own copy of
    // the store's picture (or the default picture); its thumbnail is not kept.
    std::unique_ptr<tagBuddyInfo> m_pBuddy;
    std::unique_ptr<Gdiplus::Bitmap> m_pPhotoCopy;
    BYTE m_bFavorite = 0;
    std::wstring m_strKey;
    CRect m_rcStar{0, 0, 0, 0};
    CRect m_rcPhoto{0, 0, 280, 220};
    CImageButton* m_pChatButton = nullptr;
    CDialogTip m_tip;
    CRect m_rcStatus{10, 264, 215, 294};
    std::wstring m_strUserFolder;
    std::wstring m_strPhotoFileName;
    Gdiplus::Bitmap* m_pDefaultPhoto = nullptr;
    int m_bPhotoAvailable = 0;
    std::shared_ptr<TCPFileSession> m_pDownload;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;

    afx_msg void OnPaint();
    afx_msg void OnChat();
    void OnCancel() override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()
};
