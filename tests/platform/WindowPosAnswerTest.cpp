// What the stand-in calls do with a WM_WINDOWPOSCHANGING handler's answer: SWP_NOMOVE and SWP_NOSIZE left in the
// flags keep the place and the size, whatever the handler wrote beside them; a handler that clears one moves or
// sizes the window as it wrote. WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE tell what really happened.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

const CRect kStart(100, 100, 300, 250);

// A handler that moves and grows every proposal, as a snapping window corrects each one, and can change the flags.
class AnsweringWindow : public CWnd {
public:
    bool answering = false;
    UINT clears = 0;
    UINT adds = 0;
    WINDOWPOS changed{};
    int moves = 0;
    int sizes = 0;

    BOOL Open() {
        return CreateEx(0, AfxRegisterWndClass(0), L"answering", WS_POPUP, kStart.left, kStart.top, kStart.Width(),
                        kStart.Height(), nullptr, nullptr);
    }
    // Back at the start, shown or hidden, without an answer and with the reports forgotten.
    void Reset(bool shown) {
        answering = false;
        SetWindowPos(nullptr, kStart.left, kStart.top, kStart.Width(), kStart.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        changed = WINDOWPOS{};
        moves = sizes = 0;
        answering = true;
    }
    // Where the desktop shows the window.
    QRect Shown() const { return platform::detail::FindLive(m_hWnd)->frame->geometry(); }

protected:
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos) {
        if (!answering)
            return;
        pos->x += 10;
        pos->y += 10;
        pos->cx += 20;
        pos->cy += 20;
        pos->flags = (pos->flags & ~clears) | adds;
    }
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos) {
        changed = *pos;
        CWnd::OnWindowPosChanged(pos);
    }
    afx_msg void OnMove(int, int) { ++moves; }
    afx_msg void OnSize(UINT, int, int) { ++sizes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AnsweringWindow, CWnd)
ON_WM_WINDOWPOSCHANGING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_MOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

std::string Text(const QRect& r) {
    return Text(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

// The window stands where it should, on the screen too, and the reports after the change say what changed.
void ExpectAt(const AnsweringWindow& window, const CRect& expected) {
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(Text(rect), Text(expected));
    EXPECT_EQ(Text(window.Shown()), Text(expected)) << "on the screen";
    const bool moved = expected.TopLeft() != kStart.TopLeft();
    const bool sized = expected.Size() != kStart.Size();
    const WINDOWPOS& reported = window.changed;
    EXPECT_EQ(Text(RECT{reported.x, reported.y, reported.x + reported.cx, reported.y + reported.cy}), Text(expected))
        << "WM_WINDOWPOSCHANGED";
    EXPECT_EQ((reported.flags & SWP_NOMOVE) == 0, moved) << "SWP_NOMOVE in WM_WINDOWPOSCHANGED";
    EXPECT_EQ((reported.flags & SWP_NOSIZE) == 0, sized) << "SWP_NOSIZE in WM_WINDOWPOSCHANGED";
    EXPECT_EQ(window.moves, moved ? 1 : 0) << "WM_MOVE";
    EXPECT_EQ(window.sizes, sized ? 1 : 0) << "WM_SIZE";
}

TEST(WindowPosAnswer, FlagsLeftByTheHandlerDecideWhetherItsPlaceAndSizeAreTaken) {
    AnsweringWindow window;
    ASSERT_TRUE(window.Open());
    struct Case {
        const char* name;
        UINT flags;
        UINT clears;
        UINT adds;
        CRect after;
    };
    // The call asks for (150, 160) and 250 x 200; the handler adds 10 to the place and 20 to the size it is shown.
    // With SWP_NOMOVE or SWP_NOSIZE it is shown the window's own place or size.
    const Case cases[] = {
        {"no flags", 0, 0, 0, CRect(160, 170, 430, 390)},
        {"SWP_NOMOVE", SWP_NOMOVE, 0, 0, CRect(100, 100, 370, 320)},
        {"SWP_NOSIZE", SWP_NOSIZE, 0, 0, CRect(160, 170, 360, 320)},
        {"SWP_NOMOVE | SWP_NOSIZE", SWP_NOMOVE | SWP_NOSIZE, 0, 0, kStart},
        {"SWP_NOMOVE cleared by the handler", SWP_NOMOVE, SWP_NOMOVE, 0, CRect(110, 110, 380, 330)},
        {"SWP_NOSIZE cleared by the handler", SWP_NOSIZE, SWP_NOSIZE, 0, CRect(160, 170, 380, 340)},
        {"both cleared by the handler", SWP_NOMOVE | SWP_NOSIZE, SWP_NOMOVE | SWP_NOSIZE, 0, CRect(110, 110, 330, 280)},
        {"both added by the handler", 0, 0, SWP_NOMOVE | SWP_NOSIZE, kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.Reset(true);
        window.clears = c.clears;
        window.adds = c.adds;
        window.SetWindowPos(nullptr, 150, 160, 250, 200, c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
        ExpectAt(window, c.after);
    }
    window.DestroyWindow();
}

// The calls that show, hide, restack or refresh a window say SWP_NOMOVE | SWP_NOSIZE: a handler that corrects every
// proposal never moves the window through them.
TEST(WindowPosAnswer, CallsThatKeepThePlaceKeepItWhateverTheHandlerWrites) {
    AnsweringWindow window;
    ASSERT_TRUE(window.Open());
    struct Case {
        const char* name;
        bool shownBefore;
        std::function<void(CWnd&)> call;
    };
    const Case cases[] = {
        {"shown without activation", false, [](CWnd& w) { w.ShowWindow(SW_SHOWNA); }},
        {"shown and activated", false, [](CWnd& w) { w.ShowWindow(SW_SHOW); }},
        {"hidden", true, [](CWnd& w) { w.ShowWindow(SW_HIDE); }},
        {"brought to the top", true, [](CWnd& w) { ::BringWindowToTop(w.m_hWnd); }},
        {"made top-most and back, as a window is brought to the front", true,
         [](CWnd& w) {
             ::SetWindowPos(w.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
             ::SetWindowPos(w.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
         }},
        {"made top-most by its extended style", true, [](CWnd& w) { w.ModifyStyleEx(0, WS_EX_TOPMOST); }},
        {"frame changed by its style", true, [](CWnd& w) { w.ModifyStyle(0, WS_CLIPCHILDREN, SWP_FRAMECHANGED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.ModifyStyleEx(WS_EX_TOPMOST, 0);
        window.ModifyStyle(WS_CLIPCHILDREN, 0);
        window.Reset(c.shownBefore);
        c.call(window);
        ExpectAt(window, kStart);
    }
    window.DestroyWindow();
}

}  // namespace
