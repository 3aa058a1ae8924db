// Dialogs stay on the screen: one placed past an edge of the work area by its initialisation, together with the
// pop-up it opened beside itself, is moved in as one block; a dialog that grows or opens its pop-up later moves in
// when it asks; a window larger than the work area in a direction stays where it is in that direction.
#include <gtest/gtest.h>

#include "platform/windows/Afx.h"
#include "platform/windows/Resources.h"
#include "tests/support/WindowTesting.h"

namespace {

constexpr UINT kPlacedDialogId = 9301;

// Placed by its initialisation at the given point, with (when asked) a pop-up of its own against its right edge.
class PlacedDialog : public CDialog {
public:
    PlacedDialog(CPoint where, CSize size, bool withPopup) : m_where(where), m_size(size), m_withPopup(withPopup) {}
    CWnd popup;

    // A pop-up of its own against its right edge, shown.
    void OpenPopup() {
        CRect r;
        GetWindowRect(&r);
        ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), L"beside", WS_POPUP, r.right, r.top, 120, 160,
                                   GetSafeHwnd(), nullptr));
        popup.ShowWindow(SW_SHOWNOACTIVATE);
    }

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowPos(nullptr, m_where.x, m_where.y, m_size.cx, m_size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_withPopup)
            OpenPopup();
        return TRUE;
    }

private:
    CPoint m_where;
    CSize m_size;
    bool m_withPopup;
};

void RegisterPlacedTemplate() {
    platform::DialogTemplate t;
    t.id = kPlacedDialogId;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 100;
    t.cy = 60;
    platform::RegisterDialogTemplate(t);
}

CRect WorkArea() {
    MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    return CRect(mi.rcWork);
}

CRect WindowRect(const CWnd& window) {
    CRect r;
    window.GetWindowRect(&r);
    return r;
}

bool Inside(const CRect& outer, const CRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST(DialogPlacement, ADialogAndThePopupBesideItStayOnTheWorkArea) {
    RegisterPlacedTemplate();
    const CRect work = WorkArea();
    ASSERT_GT(work.Width(), 600);
    ASSERT_GT(work.Height(), 400);

    // Placed at the right edge and below the foot of the work area, its pop-up opened during initialisation.
    PlacedDialog atEdge(CPoint(work.right - 200, work.bottom - 100), CSize(290, 300), true);
    ASSERT_TRUE(atEdge.Create(kPlacedDialogId));
    EXPECT_TRUE(Inside(work, WindowRect(atEdge))) << "the dialog";
    EXPECT_TRUE(Inside(work, WindowRect(atEdge.popup))) << "its pop-up";
    EXPECT_EQ(WindowRect(atEdge.popup).left, WindowRect(atEdge).right) << "the pop-up still stands against it";
    EXPECT_EQ(WindowRect(atEdge.popup).right, work.right);
    EXPECT_EQ(WindowRect(atEdge).bottom, work.bottom);
    atEdge.DestroyWindow();

    // On the work area, until it opens its pop-up later and grows.
    PlacedDialog later(CPoint(work.right - 300, work.top + 10), CSize(290, 200), false);
    ASSERT_TRUE(later.Create(kPlacedDialogId));
    EXPECT_EQ(WindowRect(later).TopLeft(), CPoint(work.right - 300, work.top + 10)) << "nothing to move";
    later.OpenPopup();
    later.SetWindowPos(nullptr, 0, 0, 290, work.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    later.KeepOnScreen();
    EXPECT_TRUE(Inside(work, WindowRect(later)));
    EXPECT_TRUE(Inside(work, WindowRect(later.popup)));
    EXPECT_EQ(WindowRect(later.popup).left, WindowRect(later).right);
    later.DestroyWindow();

    // Higher than the work area: only the side moves. No window is higher than the screens, so where the work area
    // fills the screen the dialog is as high as both and moves onto it.
    PlacedDialog tall(CPoint(work.right - 100, work.top - 5), CSize(200, work.Height() + 40), false);
    ASSERT_TRUE(tall.Create(kPlacedDialogId));
    const bool higher = WindowRect(tall).Height() > work.Height();
    EXPECT_EQ(WindowRect(tall).TopLeft(), CPoint(work.right - 200, higher ? work.top - 5 : work.top));
    tall.DestroyWindow();
}

}  // namespace
