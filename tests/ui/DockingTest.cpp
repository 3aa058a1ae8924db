// Edge snapping: the eight edge pairs within 15 pixels, the axis overlap rule, the covered-edge rule, what counts
// as a target among the program's windows (never one nobody can see), and a real drag position corrected in
// WM_WINDOWPOSCHANGING.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "ui/Docking.h"

using namespace testing_support;

namespace {

// A 100 x 80 window proposed at (x, y), snapped against the given targets inside a 2000 x 2000 area.
POINT Snap(std::vector<RECT> targets, int x, int y) {
    CDocking docking;
    docking.m_rcSnapArea = RECT{0, 0, 2000, 2000};
    docking.m_snapTargets = std::move(targets);
    WINDOWPOS pos{nullptr, nullptr, x, y, 100, 80, 0};
    docking.SnapWindowPos(&pos);
    EXPECT_EQ(pos.cx, 100);
    EXPECT_EQ(pos.cy, 80);
    return POINT{pos.x, pos.y};
}

// A titled top-level window that snaps while it is active, as the main frame and the chat window do.
class SnappingWnd : public CWnd, public CDocking {
public:
    BOOL Create(const RECT& rect, LPCWSTR title) {
        return CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
    }

protected:
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized) {
        CWnd::OnActivate(state, other, minimized);
        if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
            m_hOwnerWnd = m_hWnd;
            RefreshSnapTargets();
        } else {
            m_snapTargets.clear();
        }
    }
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos) {
        CWnd::OnWindowPosChanging(pos);
        SnapWindowPos(pos);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SnappingWnd, CWnd)
ON_WM_ACTIVATE()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

class PlainWnd : public CWnd {
public:
    BOOL Create(const RECT& rect, LPCWSTR title, DWORD exStyle = 0, HWND owner = nullptr) {
        return CreateEx(exStyle, AfxRegisterWndClass(0), title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, owner, nullptr);
    }
};

}  // namespace

TEST(Docking, EachEdgePairSnapsWithinFifteenPixels) {
    const RECT target{500, 500, 700, 700};
    struct Case {
        const char* name;
        int x, y;          // proposed top-left of the 100 x 80 window
        int wantX, wantY;  // where it lands
    };
    const Case cases[] = {
        {"left onto left, inside", 510, 550, 500, 550},
        {"left onto left, 15", 515, 550, 500, 550},
        {"left onto left, 16 stays", 516, 550, 516, 550},
        {"left onto right, outside", 712, 550, 700, 550},
        {"right onto left, outside", 390, 550, 400, 550},
        {"right onto right, inside", 590, 550, 600, 550},
        {"top onto top", 550, 505, 550, 500},
        {"top onto bottom", 550, 715, 550, 700},
        {"bottom onto top", 550, 406, 550, 420},
        {"bottom onto bottom", 550, 610, 550, 620},
        {"both axes at once", 505, 512, 500, 500},
        // A window far above the target does not snap to its left edge.
        {"no vertical overlap", 505, 100, 505, 100},
        {"no horizontal overlap", 100, 505, 100, 505},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT p = Snap({target}, c.x, c.y);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
    }
}

TEST(Docking, AnEdgeCoveredByAWindowAboveIsNoTargetAndNothingSnapsWithoutTargets) {
    // The second window's left edge lies inside the first one (listed first, so above it): no snap at all.
    const RECT above{300, 300, 900, 900};
    const RECT below{500, 500, 700, 700};
    POINT p = Snap({above, below}, 392, 530);
    EXPECT_EQ(p.x, 392);
    EXPECT_EQ(p.y, 530);
    // Without the window above, the right edge snaps onto that left edge.
    p = Snap({below}, 392, 530);
    EXPECT_EQ(p.x, 400);

    p = Snap({}, 510, 550);
    EXPECT_EQ(p.x, 510);
}

TEST(Docking, CollectsTheProgramsTitledVisibleWindowsAndTheScreenEdges) {
    SnappingWnd mover;
    ASSERT_TRUE(mover.Create(CRect(100, 100, 300, 200), L"mover"));
    PlainWnd target, untitled, hidden, faded, owned;
    ASSERT_TRUE(target.Create(CRect(400, 100, 600, 300), L"target"));
    ASSERT_TRUE(untitled.Create(CRect(400, 350, 450, 400), L""));
    ASSERT_TRUE(hidden.Create(CRect(460, 350, 500, 400), L"hidden"));
    hidden.ShowWindow(SW_HIDE);
    ASSERT_TRUE(faded.Create(CRect(510, 350, 550, 400), L"faded", WS_EX_LAYERED));
    faded.SetLayeredWindowAttributes(0, 128, LWA_ALPHA);
    ASSERT_TRUE(owned.Create(CRect(560, 350, 600, 400), L"owned", 0, mover.m_hWnd));

    mover.SetActiveWindow();
    Pump();
    ASSERT_EQ(::GetActiveWindow(), mover.m_hWnd);
    RECT area;
    CDocking::GetWorkArea(&area, mover.m_hWnd);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(mover.m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    EXPECT_EQ(CRect(area), CRect(info.rcMonitor));  // no taskbar here

    bool hasTarget = false, hasArea = false;
    for (const RECT& r : mover.m_snapTargets) {
        hasTarget |= CRect(r) == CRect(400, 100, 600, 300);
        hasArea |= CRect(r) == CRect(area);
        EXPECT_NE(CRect(r), CRect(100, 100, 300, 200)) << "the window itself";
        EXPECT_FALSE(r.left >= 400 && r.top == 350) << "untitled, hidden, faded or owned window " << r.left;
    }
    EXPECT_TRUE(hasTarget);
    EXPECT_TRUE(hasArea);

    // A move that brings the right edge 8 pixels short of the target lands beside it; the screen's left edge
    // pulls a window dragged 10 pixels from it.
    mover.SetWindowPos(nullptr, 192, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect rect;
    mover.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(200, 120, 400, 220));
    mover.SetWindowPos(nullptr, area.left + 10, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mover.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, area.left);

    // Inactive, it snaps to nothing.
    target.SetActiveWindow();
    Pump();
    EXPECT_TRUE(mover.m_snapTargets.empty());
    mover.SetWindowPos(nullptr, 192, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mover.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 192);

    for (CWnd* w : {static_cast<CWnd*>(&owned), static_cast<CWnd*>(&faded), static_cast<CWnd*>(&hidden),
                    static_cast<CWnd*>(&untitled), static_cast<CWnd*>(&target), static_cast<CWnd*>(&mover)})
        w->DestroyWindow();
}

TEST(Docking, OnlyAWindowOnTheScreenPullsADraggedWindowOnAnyOfItsEdges) {
    // The target lies well inside the screen, so that no screen edge is within reach of the drops below.
    const CRect targetRect(300, 200, 500, 400);
    enum class State { Shown, MinimisedByTheProgram, MinimisedByTheDesktop, Hidden };
    struct Drop {
        const char* edge;
        int x, y;          // proposed top-left of the 100 x 80 window, 8 pixels short of the edge
        int wantX, wantY;  // where it lands beside a target on the screen
    };
    const Drop drops[] = {
        {"right onto the target's left", 192, 250, 200, 250},
        {"left onto the target's right", 508, 250, 500, 250},
        {"bottom onto the target's top", 350, 112, 350, 120},
        {"top onto the target's bottom", 350, 408, 350, 400},
    };
    struct Case {
        const char* what;
        State state;
    };
    const Case cases[] = {
        {"shown", State::Shown},
        {"minimised by the program", State::MinimisedByTheProgram},
        {"minimised by the desktop", State::MinimisedByTheDesktop},
        {"hidden", State::Hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainWnd target;
        ASSERT_TRUE(target.Create(targetRect, L"target"));
        switch (c.state) {
            case State::Shown:
                break;
            case State::MinimisedByTheProgram:
                target.ShowWindow(SW_MINIMIZE);
                break;
            case State::MinimisedByTheDesktop: {
                QWidget* frame = FrameWidgetOf(target.m_hWnd);
                ASSERT_TRUE(frame && frame->windowHandle());
                frame->windowHandle()->setWindowStates(Qt::WindowMinimized);
                ASSERT_TRUE(WaitFor([&] { return target.IsIconic() != FALSE; }));
                break;
            }
            case State::Hidden:
                target.ShowWindow(SW_HIDE);
                break;
        }
        // Made after the target took its state: it collects its targets as it is activated.
        SnappingWnd mover;
        ASSERT_TRUE(mover.Create(CRect(600, 480, 700, 560), L"mover"));
        const bool seen = c.state == State::Shown;
        CRect rect;
        target.GetWindowRect(&rect);
        EXPECT_EQ(rect, targetRect) << "the window keeps the place it comes back to";
        mover.SetActiveWindow();
        Pump();
        ASSERT_EQ(::GetActiveWindow(), mover.m_hWnd);
        for (const Drop& d : drops) {
            SCOPED_TRACE(d.edge);
            mover.SetWindowPos(nullptr, d.x, d.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            mover.GetWindowRect(&rect);
            EXPECT_EQ(rect.TopLeft(), seen ? CPoint(d.wantX, d.wantY) : CPoint(d.x, d.y));
        }
        mover.DestroyWindow();
        target.DestroyWindow();
    }
}
