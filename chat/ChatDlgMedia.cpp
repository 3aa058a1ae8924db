// Bubbles of pictures, videos, voice messages and files that someone sent to the room.
#include "chat/ChatDlg.h"

#include "messaging/MessageRecords.h"

LRESULT CChatDlg::OnAudioReceived(WPARAM, LPARAM lParam) {
    ShowContentNotice(reinterpret_cast<const tagMessageHeader*>(lParam));
    return 0;
}

LRESULT CChatDlg::OnVideoReceived(WPARAM, LPARAM lParam) {
    ShowContentNotice(reinterpret_cast<const tagMessageHeader*>(lParam));
    return 0;
}

LRESULT CChatDlg::OnImageReceived(WPARAM, LPARAM lParam) {
    ShowContentNotice(reinterpret_cast<const tagMessageHeader*>(lParam));
    return 0;
}

LRESULT CChatDlg::OnFileReceived(WPARAM, LPARAM lParam) {
    ShowContentNotice(reinterpret_cast<const tagMessageHeader*>(lParam));
    return 0;
}
