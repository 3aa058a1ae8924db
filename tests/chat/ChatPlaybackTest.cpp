// Stickers played over a chat window: each click starts a player of its own, the next sticker stops the running
// one (its window goes and its thread ends), and the window's end stops the last.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/windows/WinThread.h"
#include "stickers/StickerMessages.h"
#include "stickers/StickerPlayThread.h"
#include "stickers/StickerPlayWnd.h"
#include "tests/chat/ChatMediaTesting.h"
#include "tests/support/WindowTesting.h"

namespace {

bool Running(DWORD threadId) {
    return AfxFindUiThread(threadId) != nullptr;
}

}  // namespace

struct ChatPlaybackProbe {
    static DWORD PlayerId(const CChatDlg& chat) { return chat.m_nStickerPlayerId; }
    // The player while its thread runs; an ended thread has deleted itself.
    static CStickerPlayThread* Player(const CChatDlg& chat) {
        return Running(chat.m_nStickerPlayerId) ? chat.m_pStickerPlayer : nullptr;
    }
};

namespace {

using media_testing::MediaFixture;
using testing_support::WaitFor;

class ChatPlaybackTest : public MediaFixture {
protected:
    std::wstring Sticker(const char* name) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(0xFF30A050);
        const std::filesystem::path path = home.Root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path.wstring();
    }
    // Clicks a sticker as its bubble link or the preview strip do; returns the player's play window once shown.
    HWND Click(const std::wstring& path) {
        chat->PostMessage(UWM_CHAT_PLAY_STICKER, reinterpret_cast<WPARAM>(new std::wstring(path)), 0);
        HWND shown = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            CStickerPlayThread* player = ChatPlaybackProbe::Player(*chat);
            if (!player || player->GetStickerPath() != path || !player->GetPlayWnd())
                return false;
            shown = player->GetPlayWnd()->GetSafeHwnd();
            return shown && ::IsWindowVisible(shown);
        }));
        return shown;
    }
};

}  // namespace

TEST_F(ChatPlaybackTest, ANewStickerReplacesTheRunningOneAndTheWindowsEndStopsTheLast) {
    chat->ShowWindow(SW_SHOWNOACTIVATE);
    HWND first = Click(Sticker("first.7.png"));
    const DWORD firstId = ChatPlaybackProbe::PlayerId(*chat);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(::GetWindow(first, GW_OWNER), hwnd) << "played over the chat window";

    HWND second = Click(Sticker("second.17.png"));
    const DWORD secondId = ChatPlaybackProbe::PlayerId(*chat);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(secondId, firstId);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(first) && !Running(firstId); }))
        << "the first player's window goes and its thread ends";
    CRect r;
    ::GetWindowRect(second, &r);
    EXPECT_EQ(r.Size(), CSize(300, 222));

    ::DestroyWindow(hwnd);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(second) && !Running(secondId); }));
}

// A player that ended without being told by the window does not keep the next sticker from playing.
TEST_F(ChatPlaybackTest, AStickerPlaysAlsoWhenTheLastPlayerHasEndedAlready) {
    chat->ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_NE(Click(Sticker("first.4.png")), nullptr);
    const DWORD firstId = ChatPlaybackProbe::PlayerId(*chat);
    ::PostThreadMessageW(firstId, WM_QUIT, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !Running(firstId); }));
    EXPECT_NE(Click(Sticker("second.4.png")), nullptr);
}
