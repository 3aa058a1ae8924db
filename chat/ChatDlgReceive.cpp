// The chat window's side of showing messages and alerts.
#include "chat/ChatDlg.h"

#include "chat/ChatMessages.h"
#include "messaging/MessageRecords.h"

int CChatDlg::AddBubble(const tagBubbleMessage&) {
    return m_nBubbleSerial;
}

std::wstring CChatDlg::GetSenderId(const tagMessageHeader& header) const {
    return header.senderId;
}

std::wstring CChatDlg::GetSenderName(const tagMessageHeader& header) const {
    return header.senderName;
}

void CChatDlg::UpdateSenderPicture(const tagMessageHeader&) {}

void CChatDlg::RememberReadKey(const tagMessageHeader&) {}

void CChatDlg::FlashAlert(bool) {}

void CChatDlg::PlayAlarmSound() {}

bool CChatDlg::SplitStickerText(const std::wstring&, std::wstring&, std::wstring&) {
    return false;
}

LRESULT CChatDlg::OnTextReceived(WPARAM wParam, LPARAM) {
    if (const auto* message = reinterpret_cast<const tagTextMessage*>(wParam)) {
        const std::wstring sender = message->header ? message->header->senderName : std::wstring();
        Receive(sender.empty() ? message->text : sender + L": " + message->text, message->text);
    }
    return 0;
}

LRESULT CChatDlg::OnRichTextReceived(WPARAM wParam, LPARAM lParam) {
    return OnTextReceived(wParam, lParam);
}

LRESULT CChatDlg::OnStickerReceived(WPARAM, LPARAM lParam) {
    ShowContentNotice(reinterpret_cast<const tagMessageHeader*>(lParam));
    return 0;
}

LRESULT CChatDlg::OnStickerReady(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnMapReceived(WPARAM wParam, LPARAM lParam) {
    return OnStickerReceived(wParam, lParam);
}

LRESULT CChatDlg::OnContactReceived(WPARAM wParam, LPARAM lParam) {
    return OnStickerReceived(wParam, lParam);
}

LRESULT CChatDlg::OnLinkReceived(WPARAM wParam, LPARAM lParam) {
    return OnStickerReceived(wParam, lParam);
}

LRESULT CChatDlg::OnPlaySticker(WPARAM wParam, LPARAM) {
    // The picture's path is the window's to free.
    delete reinterpret_cast<std::wstring*>(wParam);
    return 0;
}

LRESULT CChatDlg::OnBubbleScroll(WPARAM, LPARAM) {
    return 0;
}

void CChatDlg::OnQuickViewClick() {}

void CChatDlg::OnRequestFinished(FCHttpRequest&) {}
