// The chat window's side of sending and receiving files.
#include "chat/ChatDlg.h"

void CChatDlg::SendFiles(const std::wstring&) {}

void CChatDlg::SendFile(const std::wstring&, int, bool, bool) {}

void CChatDlg::StartDownload(int, int, const std::wstring&, const std::wstring&, int, int, int) {}

void CChatDlg::StartQueuedUploads() {}

void CChatDlg::StartQueuedDownloads() {}

tagChatTransferText CChatDlg::ParseTransferText(int serial) const {
    return m_files.Get(serial);
}

void CChatDlg::StoreTransferText(int serial, const tagChatTransferText& fields) {
    m_files.Set(serial, fields);
    m_wndBubbleList.SetItemData(serial, FormatTransferText(fields));
}

bool CChatDlg::FindTransferBySession(const TCPFileSession*) const {
    return false;
}

bool CChatDlg::IsProgressState(const TCPFileSession*) const {
    return false;
}

void CChatDlg::PurgeFailedDownloads() {}

void CChatDlg::PurgeFailedUploads() {}

void CChatDlg::ShowTransferFailed(int, const std::wstring&, const std::wstring&, int, int, int) {}

void CChatDlg::ShowUploadFailed(int) {}

void CChatDlg::onProgressEvent(TCPFileSession*, const std::pair<int, int>&) {}

void CChatDlg::onCompletedEvent(TCPFileSession*) {}

void CChatDlg::onErrorEvent(TCPFileSession*, const SessionErrorRecord&) {}

void CChatDlg::OnServerInfo(const ServerRecord*, const std::wstring&, int) {}
