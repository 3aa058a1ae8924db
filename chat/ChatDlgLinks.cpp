// What the links and buttons of the bubbles do, and opening a received file.
#include "chat/ChatDlg.h"

void CChatDlg::OpenReceivedFile(const std::wstring&) {}

void CChatDlg::OnNotifyBubble(NMHDR*, LRESULT*) {}

void CChatDlg::OnBubbleCommand(const tagBubbleNotify&) {}
