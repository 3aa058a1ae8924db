// What a chat window asks of the desktop beyond drawing: flashing for attention, a sound, files dropped on it, keys
// that stay with the window they were typed into, and the two Shift keys told apart.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/system/Sound.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::Pump;
using testing_support::WaitFor;

// A window that keeps the keys and dropped files it receives.
class RecordingWindow : public CWnd {
public:
    BOOL CreateTopLevel(int x) {
        return CreateEx(0, AfxRegisterWndClass(0), L"w", WS_POPUP | WS_VISIBLE, x, 100, 200, 150, nullptr, nullptr);
    }
    BOOL CreateChild(CWnd* parent) {
        return Create(AfxRegisterWndClass(0), L"c", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), parent, 5);
    }
    std::vector<WPARAM> keys;
    std::vector<std::wstring> dropped;
    POINT dropPoint{-1, -1};
    bool takeDrops = true;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            keys.push_back(wParam);
        if (message == WM_DROPFILES && takeDrops) {
            auto drop = reinterpret_cast<HDROP>(wParam);
            const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
                ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
                dropped.push_back(path);
            }
            ::DragQueryPoint(drop, &dropPoint);
            ::DragFinish(drop);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

QWidget* WidgetOf(HWND hwnd) {
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    return rec ? (rec->control ? rec->control : static_cast<QWidget*>(rec->clientWidget)) : nullptr;
}

void SendKey(HWND hwnd, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey = 0) {
    QKeyEvent event(type, qtKey, modifiers, 0, nativeVirtualKey, 0);
    QCoreApplication::sendEvent(WidgetOf(hwnd), &event);
}

TEST(WindowAttention, FlashingCountsItsFlashesAndStopsWhenStoppedOrActivated) {
    RecordingWindow front, back;
    ASSERT_TRUE(front.CreateTopLevel(0));
    ASSERT_TRUE(back.CreateTopLevel(300));
    ::SetActiveWindow(front.m_hWnd);

    // Three flashes of 20 ms, then it ends by itself.
    FLASHWINFO counted;
    counted.hwnd = back.m_hWnd;
    counted.dwFlags = FLASHW_ALL | FLASHW_TIMER;
    counted.uCount = 3;
    counted.dwTimeout = 20;
    EXPECT_FALSE(::FlashWindowEx(&counted));
    EXPECT_TRUE(platform::IsWindowFlashing(back.m_hWnd));
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindowFlashing(back.m_hWnd); }, 3000));

    // Without a count it flashes until stopped, and says it was flashing.
    FLASHWINFO open = counted;
    open.uCount = 0;
    ::FlashWindowEx(&open);
    FLASHWINFO stop;
    stop.hwnd = back.m_hWnd;
    stop.dwFlags = FLASHW_STOP;
    EXPECT_TRUE(::FlashWindowEx(&stop));
    EXPECT_FALSE(platform::IsWindowFlashing(back.m_hWnd));

    // Until it comes to the front: not at all for the window in front; for another until it is activated.
    FLASHWINFO untilFront;
    untilFront.hwnd = front.m_hWnd;
    untilFront.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&untilFront);
    EXPECT_FALSE(platform::IsWindowFlashing(front.m_hWnd));
    untilFront.hwnd = back.m_hWnd;
    ::FlashWindowEx(&untilFront);
    EXPECT_TRUE(platform::IsWindowFlashing(back.m_hWnd));
    ::SetActiveWindow(back.m_hWnd);
    EXPECT_FALSE(platform::IsWindowFlashing(back.m_hWnd));

    // FlashWindow: TRUE flashes, FALSE stops.
    ::FlashWindow(front.m_hWnd, TRUE);
    EXPECT_TRUE(platform::IsWindowFlashing(front.m_hWnd));
    ::FlashWindow(front.m_hWnd, FALSE);
    EXPECT_FALSE(platform::IsWindowFlashing(front.m_hWnd));
    EXPECT_GT(::GetCaretBlinkTime(), 0u);
}

TEST(WindowAttention, ASoundThatIsNotThereFailsAndStoppingAlwaysWorks) {
    EXPECT_FALSE(::PlaySoundW(L"/nonexistent/alarm.wav", nullptr, SND_ASYNC));
    EXPECT_TRUE(::PlaySoundW(nullptr, nullptr, SND_ASYNC));
}

TEST(WindowAttention, FilesDroppedOnAChildReachTheNearestWindowThatTakesThem) {
    RecordingWindow top, child;
    ASSERT_TRUE(top.CreateTopLevel(0));
    ASSERT_TRUE(child.CreateChild(&top));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl(QStringLiteral("https://x.test/y")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/사진.png"))});
    auto drop = [&](HWND on) {
        // As the toolkit delivers a drag: it enters, and the widget that took it gets the drop.
        QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(WidgetOf(on), &enter);
        QDropEvent event(QPointF(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(WidgetOf(on), &event);
    };

    drop(child.m_hWnd);
    EXPECT_TRUE(top.dropped.empty()) << "nobody takes files yet";

    top.DragAcceptFiles(TRUE);
    drop(child.m_hWnd);
    EXPECT_TRUE(child.dropped.empty());
    EXPECT_EQ(top.dropped, (std::vector<std::wstring>{L"/tmp/a b.txt", L"/tmp/사진.png"}));
    EXPECT_EQ(CPoint(top.dropPoint), CPoint(30, 40));  // the child's point in the window's client area

    // A window made with the style takes them as well.
    RecordingWindow styled;
    ASSERT_TRUE(styled.CreateEx(WS_EX_ACCEPTFILES, AfxRegisterWndClass(0), L"s", WS_POPUP | WS_VISIBLE, 0, 300, 80, 80,
                                nullptr, nullptr));
    drop(styled.m_hWnd);
    EXPECT_EQ(styled.dropped.size(), 2u);

    // A window that leaves the message to the default procedure does not keep the record alive.
    top.takeDrops = false;
    drop(top.m_hWnd);
    top.DragAcceptFiles(FALSE);
    top.takeDrops = true;
    top.dropped.clear();
    drop(child.m_hWnd);
    EXPECT_TRUE(top.dropped.empty());
}

TEST(WindowAttention, KeysStayWithTheWindowTheyWereTypedIntoAndTheShiftKeysAreToldApart) {
    RecordingWindow chat, behind, behindChild;
    ASSERT_TRUE(behind.CreateTopLevel(0));
    ASSERT_TRUE(behindChild.CreateChild(&behind));
    ASSERT_TRUE(chat.CreateTopLevel(300));
    // The focus still sits in the window behind when the desktop types into the chat window.
    behindChild.SetFocus();
    ASSERT_EQ(::GetFocus(), behindChild.m_hWnd);
    SendKey(chat.m_hWnd, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(chat.keys, std::vector<WPARAM>{'A'});
    EXPECT_TRUE(behindChild.keys.empty());
    EXPECT_TRUE(behind.keys.empty());

    struct Case {
        const char* name;
        quint32 nativeKey;
        bool left, right;
    };
    const Case cases[] = {
        {"left", 0xFFE1, true, false},
        {"right", 0xFFE2, false, true},
        {"unknown side", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendKey(chat.m_hWnd, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, c.nativeKey);
        EXPECT_NE(::GetKeyState(VK_SHIFT) & 0x8000, 0);
        EXPECT_EQ((::GetKeyState(VK_LSHIFT) & 0x8000) != 0, c.left);
        EXPECT_EQ((::GetKeyState(VK_RSHIFT) & 0x8000) != 0, c.right);
        SendKey(chat.m_hWnd, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, c.nativeKey);
        EXPECT_EQ(::GetKeyState(VK_SHIFT) & 0x8000, 0);
        EXPECT_EQ(::GetKeyState(VK_LSHIFT) & 0x8000, 0);
        EXPECT_EQ(::GetKeyState(VK_RSHIFT) & 0x8000, 0);
    }
}

}  // namespace
