// CChatDlg: the window of one chat room. From top to bottom it shows the participant panel, the room's messages as
// bubbles in a skinned scroll host, the one-line quick view, the tool strip and the input row (sticker preview, input
// box, send button). Closing it only hides it, so the room keeps receiving; it is destroyed when the room is left or
// the program ends, and then deletes its own object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/BubbleFileTable.h"
#include "chat/CaptureWnd.h"
#include "chat/ChatFileTransfer.h"
#include "chat/ChatParticipantWnd.h"
#include "chat/ChatToolBox.h"
#include "chat/ChatTransferList.h"
#include "chat/ClipboardDlg.h"
#include "chat/EmoticonWnd.h"
#include "chat/QuickViewWnd.h"
#include "chat/RichEditCtrlEx.h"
#include "chat/ThumbnailMaker.h"
#include "bubbles/VorbelListCtrl.h"
#include "messaging/FCHttpRequestManager.h"
#include "messaging/IServerListListener.h"
#include "messaging/NameNumberPair.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "platform/windows/CharFormat.h"
#include "stickers/StickerInputWnd.h"
#include "ui/BaseDlg.h"
#include "ui/Docking.h"
#include "ui/ImageTextButton.h"

class CSkinScrollWnd;
class CStickerPlayThread;
struct tagBubbleMessage;
struct tagChatRoomInfo;
struct tagMessageHeader;
struct tagLinkMessage;
struct tagStickerMessage;

class CChatDlg : public CBaseDlg,
                 public TCPFileSessionEventDispatcherWin32,
                 public FCHttpRequestManager,
                 public CDocking,
                 public IServerListListener {
    DECLARE_DYNAMIC(CChatDlg)
public:
    // What shows a member's profile (the window, the member's id and name); the program plugs in its friend
    // profile dialog, tests listen in, and by default nothing is shown.
    static void (*s_showProfile)(CChatDlg* parent, const std::wstring& id, const std::wstring& name);
    // Lets go of what the rooms' bubble lists share (measures, shaped words, pictures); for the log-out, once every
    // room window is closed.
    static void ReleaseSharedTables();

    // The room's entry in the room registry (may be null), the main view that opens the window, the room id.
    CChatDlg(tagChatRoomInfo* pRoomInfo, CWnd* pOwnerView, const std::wstring& roomId);
    ~CChatDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const std::wstring& GetRoomId() const { return m_strRoomId; }

    // Lays the children out for the current client size and repaints the bottom band.
    void Relayout();
    // Lays the children out for a client area of cx by cy; nothing while any of them has no window.
    void LayoutControls(int cx, int cy);
    // The tool strip's clipboard and emoticon buttons.
    void ToggleClipboardDialog();
    void ShowEmoticonPicker();
    // The window's monitor less a taskbar that spans its full width.
    void GetMonitorRect(RECT* rect);

    // ---- Showing messages and alerts ----
    // Adds one bubble; returns the bubble serial counter after the call.
    int AddBubble(const tagBubbleMessage& message);
    // The id and name a received message is shown under.
    std::wstring GetSenderId(const tagMessageHeader& header) const;
    std::wstring GetSenderName(const tagMessageHeader& header) const;
    // Registers the sender's picture and name with the bubble list once.
    void UpdateSenderPicture(const tagMessageHeader& header);
    // The bookkeeping of read keys in group rooms, for every received message.
    void RememberReadKey(const tagMessageHeader& header);
    // Starts (true) or stops (false) flashing the window while it is not in front.
    void FlashAlert(bool on);
    void PlayAlarmSound();
    // A rich text that starts with a sticker code: the sticker's picture path and the caption after the code; false
    // when the text holds no known sticker.
    bool SplitStickerText(const std::wstring& body, std::wstring& path, std::wstring& caption);

    // ---- Sending ----
    // Tells the user and returns true when the room is a one-to-one room with a blocked friend.
    bool IsPeerBlocked();
    void StartCapture();
    void ShowCaptureOverlay();
    // From the start of a capture until its end: the window is hidden for it and comes back by itself.
    bool IsCapturing() const { return m_bCapturing != 0; }

    // ---- Files ----
    // Full paths, in the order to send; '|' is an ordinary character of a name here.
    void SendFiles(const std::vector<std::wstring>& paths);
    void SendFiles(const std::wstring& path) { SendFiles(std::vector<std::wstring>{path}); }
    void SendFile(const std::wstring& path, int transferId, bool newId, bool serverRequest);
    void StartDownload(int state, int contentType, const std::wstring& target, const std::wstring& fileKey, int size,
                       int transferId, int openWhenDone);
    void StartQueuedUploads();
    void StartQueuedDownloads();
    tagChatTransferText ParseTransferText(int serial) const;
    // Records what the bubble of that serial stands for and writes its text form as the bubble's user data.
    void StoreTransferText(int serial, const tagChatTransferText& fields);
    bool FindTransferBySession(const TCPFileSession* session) const;
    bool IsProgressState(const TCPFileSession* session) const;
    void PurgeFailedDownloads();
    void PurgeFailedUploads();
    void ShowTransferFailed(int transferId, const std::wstring& path, const std::wstring& extension, int size,
                            int state, int contentType);
    void ShowUploadFailed(int transferId);
    void OpenReceivedFile(const std::wstring& path);
    // A link command of a bubble.
    void OnBubbleCommand(const tagBubbleNotify& notify);

    // ---- Members ----
    // The other party of a one-to-one room (the last member), empty in a group room.
    std::wstring GetPeerId() const;
    // The room whose only other party is the user.
    bool IsMemoRoom() const;
    bool IsRoomMember(const std::wstring& number) const;
    // The window title: the memo room shows the user's own name, any other room the names of its other members.
    CString BuildTitle() const;
    void AddMember(const std::wstring& number, const std::wstring& name);
    // A member's name or picture changed: what the window shows of that member follows.
    void UpdateMemberInfo(const std::wstring& id, const std::wstring& name);
    // Leaves the room and destroys the window; sends the leave line when asked.
    void LeaveRoom(bool sendLeave);
    // The keys of the friends invited into the room so far.
    const std::vector<std::wstring>& InvitedKeys() const { return m_invited; }

    // ---- Event parts ----
    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;

    // The last normal-position rectangle, sent to the owner view.
    RECT ChatWindowRect{0, 0, 0, 0};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    void OnCancel() override;
    void OnOK() override;

    afx_msg LRESULT OnInsertEmoticon(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectSticker(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlaySticker(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnLineJReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLineNReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTextReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRichTextReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStickerReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAudioReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVideoReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMapReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnContactReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnImageReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLinkReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLineKReceived(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMemberExited(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMemberJoined(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCaptureDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinRefresh(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMembersUpdated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBlockState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInputChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnThumbnailMade(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnActivate(UINT state, CWnd* pOther, BOOL minimized);
    afx_msg void OnSend();
    afx_msg void OnNotifyBubble(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnEditCopy();
    afx_msg void OnEditSelectAll();
    afx_msg LRESULT OnParticipantsToggled(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStickerInputCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStickerReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBubbleScroll(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatRelayout(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChatSettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEmoticonPickerClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP hDrop);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnQuickViewClick();
    afx_msg LRESULT OnInviteBuddies(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnClipboardSendItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnClipboardClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMoving(UINT side, LPRECT pRect);
    afx_msg void OnSizing(UINT side, LPRECT pRect);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    DECLARE_MESSAGE_MAP()

private:
    // Shows the title in the caption and as the window text.
    void ApplyTitle(const CString& title);
    // The caption's title: a rendered text while a skin colour is in use, else the skin's title picture.
    void ApplyTitleLook();
    // Frees the member notices still queued for the window, which nobody else could free once it has gone.
    void DiscardQueuedNotices();
    // Esc and close: keep the rectangle, tell the owner view, hide the clipboard dialog and the window.
    void HideToOwner();
    // A received message whose content the window does not show yet: the room list shows an ellipsis for it.
    void ShowContentNotice(const tagMessageHeader* header);

    CChatTransferList m_downloads;
    CChatTransferList m_uploads;
    // What each file bubble stands for, by serial; the link commands act only on what this table holds.
    CBubbleFileTable m_files;
    int m_nDownloading = 0;
    int m_nUploading = 0;
    CChatParticipantWnd m_wndParticipant;
    CVorbelListCtrl m_wndBubbleList;
    CEmoticonWnd m_wndEmoticon;
    CChatToolBox m_wndToolBox;
    CRichEditCtrlEx m_wndInput;
    CStickerInputWnd m_wndStickerInput;
    CImageTextButton m_btnSend;
    CQuickViewWnd m_wndQuickView;
    CStickerPlayThread* m_pStickerPlayer = nullptr;
    CFont m_chatFont;
    CHARFORMATW m_chatFormat{};
    CCaptureWnd* m_pCaptureWnd = nullptr;
    bool m_bGroupRoom = false;
    std::wstring m_strRoomId;
    tagChatRoomInfo* m_pRoomInfo = nullptr;
    int m_nParticipantState = 128;  // 128 collapsed, 64 expanded
    CWnd* m_pOwnerView = nullptr;
    int m_nBubbleSerial = 0;
    int m_bFlashing = 0;
    CSkinScrollWnd* m_pSkinScroll = nullptr;
    CClipboardDlg m_dlgClipboard;
    int m_bMainWasShown = 0;
    int m_bClipboardWasShown = 0;
    int m_bCapturing = 0;
    int m_bReadOnRestore = 0;  // activated while minimised: the room is read when the window is restored
    int m_bSizing = 0;
    int m_nUnread = 0;
    int m_bLaidOut = 0;
    std::wstring m_strPendingReadKey;
    int m_bShown = 0;

    std::vector<std::wstring> m_invited;

    // Receiving
    // Tests read the window's receiving state through it.
    friend struct ChatReceiveProbe;
    // Whether the window is the one in front (the user sees what arrives).
    bool IsInFront() const;
    // The room has been seen: no more flashing, no unread count, and the read notice of a one-to-one room.
    void MarkRoomRead();
    // The bookkeeping every received message starts with; null when there is nothing to show.
    const tagMessageHeader* BeginReceived(const tagMessageHeader* header);
    // A bubble of received content under the message's sender.
    void AddReceivedBubble(int contentType, const tagMessageHeader& header, const CString& mainText,
                           const CString& lowerLine, bool newSerial, const tagLinkMessage* source);
    // A received sticker whose picture cannot be had, shown as a text bubble of its caption (or its code).
    void AddStickerAsText(const tagStickerMessage& sticker, const tagMessageHeader& header);
    // Whether a sender id may be shown as the friend it names: in a group room only a member (or the user) is.
    bool IsBelievedSender(const std::wstring& id) const;
    // Hands a missing sticker's copy (and its header) to the download; false, with the copy freed, when no
    // download will bring it.
    bool RequestStickerDownload(std::unique_ptr<tagStickerMessage> copy);
    // Plays the sticker picture; the path is the window's.
    void PlayStickerFile(std::unique_ptr<std::wstring> path);
    // How the alarm sound is played (the platform's call; tests listen in).
    static BOOL (*s_playSound)(LPCWSTR sound, HMODULE module, DWORD flags);

    // Sending
    // Tests reach the input row and the bubble list through it.
    friend struct ChatSendProbe;
    // Marks the bubble of that serial as not sent: the lower line (markup) keeps what it held and gets the notice.
    void MarkUnsent(int serial, const CString& lowerLine);

    // Transfers
    // Tests drive the window's transfers and read its lists and counters through it.
    friend struct ChatTransferProbe;
    // Stops the transfer of that bubble, running or still queued, and offers retry (and delete for an upload). The
    // state is the bubble's (1 or 3 upload, else download).
    void CancelTransfer(int transferId, long state);
    // Sends a picture the window wrote only for sending (a clipboard picture, a capture): the file stays while its
    // bubble may send it again (after a failure or a cancel) and is deleted once it was sent, when its bubble is
    // deleted, with the window, and at once when it is not sent at all.
    void SendTemporaryPicture(const std::wstring& path);
    // Stops every transfer and forgets the records; the window is going.
    void StopTransfers();
    // Only events of sessions that a record still holds reach the window.
    bool IsCurrentSession(std::uint64_t sessionId) const override;
    // Starts the record's session(s) when a slot is free; false when the pass must end (all slots taken).
    bool StartUploadRecord(tagChatFileTransfer& record);
    bool StartDownloadRecord(tagChatFileTransfer& record);
    // A transfer that could not start: the failure text and buttons, and the record flagged for the purge.
    void FailUploadStart(tagChatFileTransfer& record);
    void FailDownloadStart(tagChatFileTransfer& record);
    // Ends a record for good: stops what still runs, frees its slot when it had one, removes it.
    void EndUpload(tagChatFileTransfer* record);
    // Whatever the end, only the session's own temporary file can go; nothing at the target name is touched.
    void EndDownload(tagChatFileTransfer* record);
    // Asks the messaging server for the file server of one direction (value 1 uploads, 0 downloads) and starts the
    // wait for its answer; a question that cannot be sent fails the waiting records at once.
    void AskFileServer(const std::wstring& tag, const std::wstring& countryCode, int value);
    // No answer came in time: the records of that timer's direction that still have no server fail.
    void OnServerWaitOver(UINT_PTR timer);
    // How long a question for the file server is waited for.
    static UINT s_serverWaitMs;
    // The server list answered, or could not be asked (reachable false): the waiting records of one direction get
    // their file server, or fail.
    void AnswerServerInfo(int value, bool reachable);
    // Finishes an upload whose sessions have all ended: the room hears of the file.
    void CompleteUpload(tagChatFileTransfer* record);
    void CompleteDownload(tagChatFileTransfer* record);
    // Deletes the send-only picture of that upload id, if it has one.
    void ReleaseTemporaryPicture(int transferId);
    // The upload ids whose source is a send-only picture, with the picture's path.
    std::map<int, std::wstring> m_temporaryUploads;
    // Set while a send-only picture is being queued; the upload that takes it clears it.
    bool m_bSendingTemporary = false;
    // Sessions of picture uploads whose end has been reported; a picture is announced when both of its have ended.
    std::set<const TCPFileSession*> m_endedParts;
    // Takes a thumbnail the maker made to its upload, which may start then; or sends the picture as a file.
    void TakeThumbnail(const tagThumbnailMade& made);
    // Decodes the pictures being sent at the thumbnail's size, off the GUI thread.
    CThumbnailMaker m_thumbnailMaker;
    // How sessions are made, how the file server is asked for and how the room hears of an upload (tests replace
    // them).
    static std::shared_ptr<TCPFileSession> (*s_makeFileSession)();
    static bool (*s_requestServerInfo)(IServerListListener* listener, const std::wstring& tag,
                                       const std::wstring& countryCode, int value);
    static bool (*s_sendFileMessage)(const std::wstring& room, int size, const std::wstring& name,
                                     const std::wstring& fileKey, wchar_t letter, const std::wstring& ownId,
                                     const std::wstring& ownName);
    static bool (*s_sendImageMessage)(const std::wstring& room, unsigned size, const std::wstring& fileKey,
                                      const std::wstring& name, const std::wstring& ownId, const std::wstring& ownName);

    // Media and links
    // Tests reach the transfer lists and the file table through it.
    friend struct ChatMediaProbe;
    // A received picture, video, voice message or file under a new serial: its bubble, and its transfer record when
    // the message names a key that can be fetched (without one the bubble offers no save). Returns the serial.
    int AddReceivedFileBubble(int contentType, const tagMessageHeader& header, const tagChatTransferText& fields,
                              const CString& mainText, const CString& label);
    // Queues the download of a thumbnail into the Temp folder; nothing for a key that cannot be fetched.
    void StartThumbnailDownload(int contentType, const std::wstring& fileKey, int size, int serial);
    // Downloads the file of a received bubble into the download folder under a new name (and opens it when done).
    void SaveReceivedFile(int serial, int openWhenDone);
    // Removes a file bubble together with its record.
    void RemoveFileBubble(int serial);
    // The copy and select-all menu of the bubble list.
    void ShowBubbleMenu();

    // Stickers: playback
    // Tests read which player runs through it.
    friend struct ChatPlaybackProbe;
    // The player's thread id: a thread deletes itself when it ends, so it is told to stop by id, never through a
    // pointer that may be stale.
    DWORD m_nStickerPlayerId = 0;
    // Tells the running player to stop (UWM_THREAD_STOP, then WM_QUIT); false when no player took the stop.
    bool StopStickerPlayer();

    // Participants
    // The panel and its strip open a member's profile through s_showProfile and tell the owner view to rebuild its
    // friend list.
    friend class CChatParticipantWnd;
    friend class CChatParticipantThumbListWnd;

    // Members
    // Tests reach the panel, the tool strip and the room pointer through it.
    friend struct ChatMembersProbe;
    // A notice band across the bubble list (a join, a leave, a block); the text is plain, never markup.
    void AddNotice(const CString& text);
    // Everything that sends: the tool strip's four buttons, the input box, and the send button (which follows what
    // the box holds when enabled).
    void EnableSending(bool enable);
    // Invitations of a one-to-one room go to the owner view, which opens the new group room in a window of its own;
    // the one-to-one room stays as it is. Returns whether the view took them.
    bool ForwardInvitation(const std::vector<NameNumberPair>& members);
    // The window becomes the room of that id (registered with this window), re-reading its registry entry.
    void MoveToRoom(const std::wstring& roomId);

public:
    // Makes a new group room of these members through the owner view (registered, announced to the service) and
    // returns its id; empty when there is no view to do it. The main view sets it when it is created.
    static std::wstring (*s_createGroupRoom)(CWnd* ownerView, const std::vector<NameNumberPair>& members);
};
