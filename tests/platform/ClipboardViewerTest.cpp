// The clipboard viewer chain hears of what the program itself copies, and can read it: through the clipboard calls
// (open, empty, set, close), and through an edit control's copy. Offscreen and on a real X display (an Xvfb of its
// own), where the clipboard belongs to the X server.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <string>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/Clipboard.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::WaitFor;

// A viewer that reads the clipboard's text at every change it hears of.
class ReadingViewer : public CWnd {
public:
    BOOL Create() { return CreateEx(0, AfxRegisterWndClass(0), L"viewer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    std::vector<std::wstring> reads;
    HWND next = nullptr;

protected:
    afx_msg void OnDrawClipboard() {
        if (!::OpenClipboard(m_hWnd)) {
            reads.push_back(L"<closed>");
            return;
        }
        const auto* text = static_cast<const wchar_t*>(::GlobalLock(::GetClipboardData(CF_UNICODETEXT)));
        reads.push_back(text ? std::wstring(text) : std::wstring(L"<none>"));
        ::CloseClipboard();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReadingViewer, CWnd)
ON_WM_DRAWCLIPBOARD()
END_MESSAGE_MAP()

// Copies a text the way the program's own copy commands do.
void CopyThroughClipboardCalls(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ASSERT_TRUE(::EmptyClipboard());
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* data = static_cast<wchar_t*>(::GlobalLock(block));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, data);
    ::GlobalUnlock(block);
    EXPECT_TRUE(::SetClipboardData(CF_UNICODETEXT, block));
    ::CloseClipboard();
}

void RunCopies() {
    ReadingViewer viewer;
    ASSERT_TRUE(viewer.Create());
    viewer.next = ::SetClipboardViewer(viewer.m_hWnd);
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"복사할 글", WS_POPUP | WS_VISIBLE, 0, 0, 200, 30, nullptr, nullptr));

    CopyThroughClipboardCalls(viewer.m_hWnd, L"첫째 글");
    ASSERT_TRUE(WaitFor([&] { return !viewer.reads.empty(); }, 30000)) << "the copy was not heard of";
    edit.SendMessage(EM_SETSEL, 0, -1);
    edit.SendMessage(WM_COPY);
    ASSERT_TRUE(WaitFor([&] { return viewer.reads.size() >= 2; }, 30000)) << "the edit's copy was not heard of";
    testing_support::Pump(50);
    EXPECT_EQ(viewer.reads, (std::vector<std::wstring>{L"첫째 글", L"복사할 글"}));

    ::ChangeClipboardChain(viewer.m_hWnd, viewer.next);
    edit.DestroyWindow();
    viewer.DestroyWindow();
}

TEST(ClipboardViewer, HearsOfWhatTheProgramCopiesOnceTheClipboardIsClosed) {
    RunCopies();
}

// On a real X display (an Xvfb of its own); skipped where no Xvfb is installed.
TEST(ClipboardViewerOnDisplay, HearsOfWhatTheProgramCopies) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("ClipboardViewerXvfbHelper.*"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(ClipboardViewerXvfbHelper, HearsOfWhatTheProgramCopies) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    RunCopies();
}

}  // namespace
