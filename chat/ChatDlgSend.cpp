// The chat window's side of sending: the send command and the send button, emoticons and stickers chosen for the
// input row, and the three ways files reach the file side (dropped files, clipboard pictures, screen captures).
#include <ctime>
#include <memory>

#include "bubbles/BubbleMarkup.h"
#include "chat/BubbleMessage.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "chat/ClipboardHistory.h"
#include "chat/OutgoingText.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/WindowUtils.h"
#include "messaging/BuddyMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"
#include "stickers/StickerItem.h"
#include "stickers/StickerMngr.h"
#include "ui/InforDlg.h"

namespace {
// The hide and show of the windows around a capture leave their places and order alone.
constexpr UINT kKeepPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
constexpr UINT kCaptureDelayMs = 250;
constexpr wchar_t kUnsentText[] = L"전송하지 못했습니다.";
constexpr wchar_t kPictureNotSavedText[] = L"클립보드의 그림을 저장하지 못해 보내지 않았습니다.";

}  // namespace

// Adds the bubble first and sends second: AddBubble returns the serial by which MarkUnsent finds
// the bubble again when the engine returns false. A chosen sticker takes the typed text along as
// its lower line; without one the text is the bubble itself. Either way the input is reset even
// after a failed send, so the marked bubble is then what still shows the text.
void CChatDlg::OnSend() {
    // IsPeerBlocked comes last because it can open a message box, which a missing or disabled
    // button must not lead to.
    if (!m_btnSend.GetSafeHwnd() || !m_btnSend.IsWindowEnabled() || IsPeerBlocked())
        return;
    int pictures = 0;
    const CString text = TrimOutgoingText(m_wndInput.GetPlainText(pictures));
    const bool sticker = m_wndStickerInput.HasSticker();
    // A box of blanks enables the button but sends nothing, and keeps what it holds.
    if (text.IsEmpty() && !sticker)
        return;
    const int emoticons = CountOutgoingEmoticons(text, pictures);

    const CString& ownId = CMyInfo::GetInstance()->GetUserId();
    // Group lines name their sender; one-to-one lines leave that to the service.
    const std::wstring senderId = m_bGroupRoom ? ownId.str() : std::wstring();
    const std::wstring senderName = m_bGroupRoom ? CMyInfo::GetInstance()->GetName().str() : std::wstring();
    CSocketMDataHandler& engine = CSocketMDataHandler::GetInstance();

    tagBubbleMessage bubble;
    bubble.newSerial = 1;
    bubble.own = 1;
    bubble.senderId = ownId;
    if (sticker) {
        bubble.contentType = kContentSticker;
        bubble.mainText = MakeStickerMarkup(m_wndStickerInput.GetStickerImagePath().c_str());
        bubble.lowerLine = EscapeBubbleText(text);
        const int serial = AddBubble(bubble);
        // The body takes the sticker key here, before the reset below empties it.
        const CString body = MakeStickerBody(m_wndStickerInput.GetStickerKey().c_str(), emoticons, text);
        if (!engine.SendStickerMessage(m_strRoomId, body.str(), senderId, senderName))
            MarkUnsent(serial, bubble.lowerLine);
        m_wndStickerInput.SetStickerImage(L"");
        m_wndStickerInput.SetStickerKey(L"");
        if (!m_wndBubbleList.GetAutoScroll()) {
            m_wndBubbleList.SetAutoScroll(1);
            m_wndBubbleList.RecalcLayout();
        }
        m_wndQuickView.SetText(L"");
        m_wndInput.ResetInput();
        PostMessage(UWM_CHAT_RELAYOUT, 0, 0);
        return;
    }
    bubble.contentType = kContentText;
    bubble.mainText = MakeReceivedTextMarkup(text);
    // lowerLine stays empty on this path, so after a failed send the notice stands there alone.
    const int serial = AddBubble(bubble);
    // Typed text always travels as rich text, whatever it holds.
    if (!engine.SendTextMessage(m_strRoomId, text.str(), senderId, senderName))
        MarkUnsent(serial, bubble.lowerLine);
    m_wndInput.ResetInput();
}

// Takes the serial rather than a list index and looks the position up at the moment of marking; a
// serial that is not found is skipped.
void CChatDlg::MarkUnsent(int serial, const CString& lowerLine) {
    const int index = m_wndBubbleList.FindItemIndex(serial);
    if (index < 0)
        return;
    // lowerLine arrives already escaped from OnSend, so only the notice is escaped here; escaping
    // the joined line would treat the user's text twice. A lower line of "hi" becomes "hi", a line
    // break and the notice.
    const CString notice = EscapeBubbleText(LangText(L"lang.chatdialog.sendfail", kUnsentText));
    const CString line = lowerLine.IsEmpty() ? notice : lowerLine + L"\r\n" + notice;
    m_wndBubbleList.SetItemText(index, 1, line.str(), TRUE);
}

LRESULT CChatDlg::OnInputChanged(WPARAM, LPARAM) {
    // Untrimmed on purpose: blanks enable the button (and sending them then does nothing).
    int pictures = 0;
    const CString text = m_wndInput.GetSafeHwnd() ? m_wndInput.GetPlainText(pictures) : CString();
    const bool enable = !text.IsEmpty() || m_wndStickerInput.HasSticker() || pictures > 0;
    if (m_btnSend.GetSafeHwnd())
        m_btnSend.EnableWindow(enable ? TRUE : FALSE);
    return enable ? 1 : 0;
}

LRESULT CChatDlg::OnInsertEmoticon(WPARAM wParam, LPARAM) {
    m_wndInput.InsertEmoticon(static_cast<int>(wParam));
    return 0;
}

LRESULT CChatDlg::OnSelectSticker(WPARAM wParam, LPARAM) {
    const auto* item = reinterpret_cast<const tagStickerItem*>(wParam);
    if (!item)
        return 0;
    const std::wstring path = CStickerMngr::GetInstance()->GetStickerFilePath(item->caption, item->fileName);
    // A sticker whose file is not there leaves the preview as it was.
    if (path.empty() || !m_wndStickerInput.SetStickerImage(path))
        return 0;
    // Set only after SetStickerImage accepted the file, so a refused choice cannot pair the old
    // picture with a new key. Caption "cat" and file "01.png" give the key "cat:01.png".
    m_wndStickerInput.SetStickerKey(item->caption + L":" + item->fileName);
    Relayout();
    PostMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
    return 0;
}

LRESULT CChatDlg::OnStickerInputCancel(WPARAM, LPARAM) {
    m_wndStickerInput.SetStickerImage(L"");
    Relayout();
    PostMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
    return 0;
}

void CChatDlg::OnDropFiles(HDROP hDrop) {
    // The paths are copied into the list before DragFinish frees the drop handle; hDrop must not
    // be used after that call.
    const std::vector<std::wstring> list = DroppedFiles(hDrop);
    ::DragFinish(hDrop);
    if (list.empty())
        return;
    SendFiles(list);
    SetForegroundWindow();
}

// Text from the clipboard history is only put into the input box and waits for a send, while a
// picture is written to a file and handed to SendTemporaryPicture at once. An item that is not
// found, is of another kind or has no bitmap handle is ignored.
LRESULT CChatDlg::OnClipboardSendItem(WPARAM wParam, LPARAM) {
    const tagClipboardItem* item = CClipboardHistory::GetInstance()->FindItem(static_cast<int>(wParam));
    if (!item)
        return 0;
    if (item->kind == CF_UNICODETEXT) {
        m_wndInput.InsertText(item->text.str());
        return 0;
    }
    if (item->kind != CF_BITMAP || !item->bitmap.GetSafeHandle())
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wstring path;
    if (!SaveClipboardPicture(item->bitmap, CMyInfo::GetInstance()->GetUserFolder(L"temp").str(), local, &path)) {
        ShowMessageBox(LangText(L"lang.chatdialog.clipboard.savefail", kPictureNotSavedText), INFOR_BTN_OK, this);
        return 0;
    }
    SendTemporaryPicture(path);
    return 0;
}

// Records which windows are visible, hides them and lets a timer carry on, so they can leave the
// screen first. m_bCapturing stays set until OnCaptureDone clears it and shows the windows again;
// a capture that ended without that message would leave them hidden and block later starts.
void CChatDlg::StartCapture() {
    // A second start while one runs would take the hidden windows for closed ones.
    if (m_bCapturing || IsPeerBlocked())
        return;
    CWnd* mainWnd = AfxGetMainWnd();
    // A main window closed to the tray stays there after the capture.
    m_bMainWasShown = mainWnd && mainWnd->GetSafeHwnd() && mainWnd->IsWindowVisible() ? 1 : 0;
    m_bCapturing = 1;
    if (m_bMainWasShown)
        mainWnd->SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_HIDEWINDOW);
    SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_HIDEWINDOW);
    // Visibility has to be read before the hide, otherwise OnCaptureDone would find 0 and leave
    // the dialog hidden.
    m_bClipboardWasShown = m_dlgClipboard.GetSafeHwnd() && m_dlgClipboard.IsWindowVisible() ? 1 : 0;
    if (m_bClipboardWasShown) {
        m_dlgClipboard.SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_HIDEWINDOW);
        m_dlgClipboard.HideClipboardTip();
    }
    SetTimer(kChatCaptureTimer, kCaptureDelayMs, nullptr);
}

// Keeps one CCaptureWnd object across captures and renews only its window. OnCaptureDone merely
// hides that window, so one left from the last capture is destroyed here before Create makes the
// next.
void CChatDlg::ShowCaptureOverlay() {
    if (m_pCaptureWnd && m_pCaptureWnd->GetSafeHwnd())
        m_pCaptureWnd->DestroyWindow();
    if (!m_pCaptureWnd)
        m_pCaptureWnd = new CCaptureWnd;
    m_pCaptureWnd->Create(this);
}

// A wParam of 1 sends the captured file and 0 reports a failure; any other value just brings the
// windows back.
LRESULT CChatDlg::OnCaptureDone(WPARAM wParam, LPARAM) {
    m_bCapturing = 0;
    if (wParam == 1 && m_pCaptureWnd)
        SendTemporaryPicture(m_pCaptureWnd->GetCaptureFilePath().str());
    if (m_pCaptureWnd && m_pCaptureWnd->GetSafeHwnd())
        m_pCaptureWnd->ShowWindow(SW_HIDE);
    CWnd* mainWnd = AfxGetMainWnd();
    if (m_bMainWasShown && mainWnd && mainWnd->GetSafeHwnd())
        mainWnd->SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW);
    SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW);
    if (m_bClipboardWasShown && m_dlgClipboard.GetSafeHwnd()) {
        m_dlgClipboard.SetWindowPos(nullptr, 0, 0, 0, 0, kKeepPlace | SWP_SHOWWINDOW);
        m_dlgClipboard.ShowClipboardTip();
    }
    // Comes after the windows are back, so the box has a visible owner.
    if (wParam == 0)
        ::MessageBoxW(m_hWnd, LangText(L"lang.chatdialog.capture.fail"), LangText(L"lang.chatdialog.capture.title"),
                      MB_ICONINFORMATION | MB_DEFBUTTON2);
    return 0;
}

// A test with a side effect: for a blocked peer it also shows the message box, so callers simply
// return and need no notice of their own. Group rooms and peers that FindBuddy does not know count
// as not blocked.
bool CChatDlg::IsPeerBlocked() {
    if (m_bGroupRoom)
        return false;
    const tagBuddyInfo* peer = CBuddyMngr::GetInstance().FindBuddy(GetPeerId());
    if (!peer || !(peer->flags & BUDDY_FLAG_BLOCKED))
        return false;
    ::MessageBoxW(m_hWnd, LangText(L"lang.chatdialog.blockmessage2"), LangText(L"lang.chatdialog.title"),
                  MB_ICONINFORMATION | MB_DEFBUTTON2);
    return true;
}
