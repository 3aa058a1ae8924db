// The chat window's side of sending.
#include "chat/ChatDlg.h"

#include "chat/ChatMessages.h"

void CChatDlg::OnSend() {}

LRESULT CChatDlg::OnInsertEmoticon(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnSelectSticker(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnStickerInputCancel(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnInputChanged(WPARAM, LPARAM) {
    return 0;
}

void CChatDlg::OnDropFiles(HDROP hDrop) {
    CBaseDlg::OnDropFiles(hDrop);
}

LRESULT CChatDlg::OnClipboardSendItem(WPARAM, LPARAM) {
    return 0;
}

void CChatDlg::StartCapture() {}

void CChatDlg::ShowCaptureOverlay() {}

LRESULT CChatDlg::OnCaptureDone(WPARAM, LPARAM) {
    return 0;
}

bool CChatDlg::IsPeerBlocked() {
    return false;
}
