// The window resizer on a real host with child controls: anchors, centring, minimum and maximum sizes, the
// centred panel of the login form, scrolling hosts, and what it does to the host's own messages.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/UiTestSupport.h"
#include "ui/WndResizer.h"

namespace {

using namespace ui_testing;
using Panel = CWndResizer::CPanel;

// A host of the given client size with one static control per id.
struct Host {
    RecorderWnd wnd;
    std::vector<std::unique_ptr<CStatic>> controls;

    // WS_POPUP has no caption or border, so without extra styles the client area is as large as
    // the window and the tests can use one set of numbers for both. A scroll bar style takes its
    // strip out of the client area.
    Host(int width, int height, DWORD extraStyle = 0) {
        wnd.CreateTopLevel(RECT{50, 50, 50 + width, 50 + height}, WS_POPUP | WS_VISIBLE | extraStyle);
    }
    ~Host() {
        // A test may destroy the host itself; m_hWnd is then null and there is nothing left to
        // destroy.
        if (wnd.m_hWnd)
            wnd.DestroyWindow();
    }
    void AddControl(UINT id, const CRect& rect) {
        // Held by pointer because MFC's handle map refers to the object's address, which must not
        // change when the vector grows.
        auto control = std::make_unique<CStatic>();
        control->Create(L"", WS_CHILD | WS_VISIBLE, rect, &wnd, id);
        controls.push_back(std::move(control));
    }
    // Reads the real window, not the panel's rectangle, so the tests notice a panel that was laid
    // out without moving its control. The id must belong to a control of the host.
    CRect ControlRect(UINT id) {
        CRect r;
        wnd.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
        wnd.ScreenToClient(&r);
        return r;
    }
    // SetWindowPos sends WM_SIZE before it returns, so the layout is finished and positions can be
    // checked at once without pumping messages.
    void Resize(int width, int height) { wnd.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER); }
};

Panel* AddPanel(Panel* parent, CWndResizer::CPanel* panel, UINT anchor) {
    panel->SetAnchor(anchor);
    parent->AddChild(panel);
    return panel;
}

TEST(WndResizer, AnchorsKeepTheirEdgesWithinMinimumAndMaximum) {
    using R = CWndResizer;
    // One resize from 200 x 100 to newHostSize. An anchored edge keeps its distance: with right
    // and bottom anchors, 190 is 10 from the old right edge, so it lands on 290 in a host 300
    // wide.
    struct Case {
        const char* name;
        UINT anchor;
        CRect start;  // in a 200 x 100 host
        CSize minSize, maxSize;
        CSize newHostSize;
        CRect expected;
    };
    // The limits decide which edge gives way. Margins of 10 in a host 300 wide ask for a width of
    // 280; a maximum of 200 holds the left edge and ends at 210. In a host 100 wide they ask for
    // 10 to 90, but a minimum of 150 pushes the right edge to 160, or with keep-right the left
    // edge to -60. Centring rounds down: (301 - 40) / 2 gives 130.
    const Case cases[] = {
        {"left top",
         R::ANCHOR_LEFT | R::ANCHOR_TOP,
         {10, 10, 50, 30},
         {10, 10},
         {100000, 100000},
         {300, 160},
         {10, 10, 50, 30}},
        {"right bottom",
         R::ANCHOR_RIGHT | R::ANCHOR_BOTTOM,
         {150, 70, 190, 90},
         {10, 10},
         {100000, 100000},
         {300, 160},
         {250, 130, 290, 150}},
        {"stretches",
         R::ANCHOR_LEFT | R::ANCHOR_RIGHT | R::ANCHOR_TOP,
         {10, 10, 190, 30},
         {10, 10},
         {100000, 100000},
         {300, 100},
         {10, 10, 290, 30}},
        {"stretch stops at the maximum",
         R::ANCHOR_LEFT | R::ANCHOR_RIGHT,
         {10, 10, 190, 30},
         {10, 10},
         {200, 100},
         {300, 100},
         {10, 10, 210, 30}},
        {"right edge gives way at the minimum",
         R::ANCHOR_LEFT | R::ANCHOR_RIGHT,
         {10, 10, 190, 30},
         {150, 10},
         {100000, 100000},
         {100, 100},
         {10, 10, 160, 30}},
        {"left edge gives way with keep-right",
         R::ANCHOR_LEFT | R::ANCHOR_RIGHT | R::ANCHOR_KEEP_RIGHT,
         {10, 10, 190, 30},
         {150, 10},
         {100000, 100000},
         {100, 100},
         {-60, 10, 90, 30}},
        {"bottom edge gives way at the minimum",
         R::ANCHOR_TOP | R::ANCHOR_BOTTOM,
         {10, 10, 50, 90},
         {10, 70},
         {100000, 100000},
         {200, 50},
         {10, 10, 50, 80}},
        {"top edge gives way with keep-bottom",
         R::ANCHOR_TOP | R::ANCHOR_BOTTOM | R::ANCHOR_KEEP_BOTTOM,
         {10, 10, 50, 90},
         {10, 70},
         {100000, 100000},
         {200, 50},
         {10, -30, 50, 40}},
        {"centred both ways",
         R::ANCHOR_CENTER_H | R::ANCHOR_CENTER_V,
         {80, 40, 120, 60},
         {10, 10},
         {100000, 100000},
         {301, 201},
         {130, 90, 170, 110}},
        {"centre wins over edges",
         R::ANCHOR_CENTER_H | R::ANCHOR_LEFT | R::ANCHOR_RIGHT,
         {80, 40, 120, 60},
         {10, 10},
         {100000, 100000},
         {300, 100},
         {130, 40, 170, 60}},
        {"right only grows to its minimum leftwards",
         R::ANCHOR_RIGHT,
         {185, 10, 190, 30},
         {20, 10},
         {100000, 100000},
         {300, 100},
         {270, 10, 290, 30}},
    };
    const UINT id = 501;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case, so the same id can be reused. The resizer is declared after
        // it and so goes first, while the hooked window still exists.
        Host host(200, 100);
        host.AddControl(id, c.start);
        CWndResizer resizer;
        resizer.Hook(&host.wnd);
        Panel* panel = AddPanel(&resizer.m_root, new CWndResizer::CUIPanel(c.start, id), c.anchor);
        ASSERT_TRUE(panel->SetMaxSize(c.maxSize));
        ASSERT_TRUE(panel->SetMinSize(c.minSize));
        // Lays out once at the starting size with the limits in force, before the host changes.
        resizer.OnSize();
        host.Resize(c.newHostSize.cx, c.newHostSize.cy);
        EXPECT_EQ(host.ControlRect(id), c.expected);
    }
}

TEST(WndResizer, CentredPanelNarrowerThanItsMinimumGrowsAndStaysCentred) {
    Host host(300, 200);
    // Only 5 pixels wide and left of the form's middle, so both growing to the minimum and
    // centring show up in the result.
    host.AddControl(601, CRect(120, 50, 125, 70));
    host.AddControl(602, CRect(130, 80, 170, 100));
    CWndResizer resizer;
    resizer.Hook(&host.wnd);
    // The login form: a centred panel over the form's controls, the controls moved under it.
    Panel* centred = AddPanel(&resizer.m_root, new Panel(CRect(100, 40, 200, 120)), CWndResizer::ANCHOR_CENTER_H);
    centred->name = L"CenteredPanel";
    // SetAnchor adds the top edge, since centring horizontally says nothing about the vertical
    // direction.
    EXPECT_EQ(centred->anchor, static_cast<UINT>(CWndResizer::ANCHOR_CENTER_H | CWndResizer::ANCHOR_TOP));
    // Starts under the root on purpose. Left there, its left anchor would keep it at 130 after the
    // resize; under the form it keeps 30 from the form's left edge and ends at 230.
    AddPanel(&resizer.m_root, new CWndResizer::CUIPanel(CRect(130, 80, 170, 100), 602), CWndResizer::ANCHOR_LEFT);
    ASSERT_TRUE(resizer.AddToCenteredPanel(601));  // made for the control
    ASSERT_TRUE(resizer.AddToCenteredPanel(602));  // moved from the root, offsets measured again
    // The host has no control with this id, so there is nothing to add.
    EXPECT_FALSE(resizer.AddToCenteredPanel(999));
    // A panel made for a control is found under the control's id written as text.
    Panel* first = resizer.FindPanel(&resizer.m_root, L"601");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent, centred);
    EXPECT_EQ(resizer.FindPanel(&resizer.m_root, L"602")->parent, centred);
    EXPECT_EQ(resizer.m_root.children.GetCount(), 2);  // the grip and the centred panel
    // Anchor and minimum are changed after the panel has joined the form; the next layout must use
    // the new values.
    first->SetAnchor(CWndResizer::ANCHOR_CENTER_H);
    first->SetMinSize(CSize(20, 10));

    host.Resize(500, 200);
    // The form moves by half the growth; the 5-pixel control grows to 20 and is centred in the form.
    EXPECT_EQ(host.ControlRect(601), CRect(240, 50, 260, 70));
    EXPECT_EQ(host.ControlRect(602), CRect(230, 80, 270, 100));
    EXPECT_EQ(*centred, CRect(200, 40, 300, 120));
    // Names are compared without regard to case. An empty name finds nothing, and a null starting
    // panel is allowed and gives null.
    EXPECT_EQ(resizer.FindPanel(&resizer.m_root, L"centeredpanel"), centred);
    EXPECT_EQ(resizer.FindPanel(&resizer.m_root, L""), nullptr);
    EXPECT_EQ(resizer.FindPanel(nullptr, L"601"), nullptr);
    // Area is the rectangle after the resize, and anchor 18 is 0x12, horizontal centring plus the
    // added top edge.
    EXPECT_EQ(centred->ToString(),
              L"Name(CenteredPanel), Type(CPanel), Anchor(18), Size(w:100, h:80), Area(l:200, t:40, r:300, b:120), "
              L"MinSize(w:10, h:10), MaxSize(w:100000, h:100000), Parent(_root), ChildrenCount(2)");
}

TEST(WndResizer, PanelRulesAndLimits) {
    Panel panel(CRect(0, 0, 50, 50));
    struct AnchorCase {
        UINT given, stored;
    };
    // A direction without an anchor gets its default edge, left or top. So 0x10 has no vertical
    // part and becomes 0x12, 0x08 has no horizontal part and becomes 0x09, and 0 gets both as
    // 0x03. The last two cover both directions and stay as given.
    const AnchorCase anchors[] = {{0x10, 0x12}, {0x00, 0x03}, {0x08, 0x09}, {0x24, 0x24}, {0x4F, 0x4F}};
    for (const AnchorCase& c : anchors) {
        // The same panel is used throughout, so this also shows that a new anchor replaces the old
        // one and is not added to it.
        panel.SetAnchor(c.given);
        EXPECT_EQ(panel.anchor, c.stored) << c.given;
    }
    EXPECT_TRUE(panel.SetMaxSize(CSize(100, 80)));
    // One side over the maximum is enough to refuse the whole size, and a refused call leaves the
    // old limit standing. A minimum equal to the maximum is accepted.
    EXPECT_FALSE(panel.SetMinSize(CSize(101, 10)));
    EXPECT_FALSE(panel.SetMinSize(CSize(10, 81)));
    EXPECT_EQ(panel.minSize, CSize(10, 10));
    EXPECT_TRUE(panel.SetMinSize(CSize(100, 80)));
    EXPECT_FALSE(panel.SetMaxSize(CSize(99, 200)));
    EXPECT_EQ(panel.maxSize, CSize(100, 80));
    // A panel that is not among the children cannot be removed.
    EXPECT_FALSE(panel.RemoveChild(&panel));
}

TEST(WndResizer, NarrowRootIsLaidOutAtItsMinimumWidth) {
    Host host(200, 100);
    host.AddControl(701, CRect(150, 10, 190, 30));
    CWndResizer resizer;
    resizer.Hook(&host.wnd);
    AddPanel(&resizer.m_root, new CWndResizer::CUIPanel(CRect(150, 10, 190, 30), 701), CWndResizer::ANCHOR_RIGHT);
    // The root stops shrinking at its minimum of 10 and hangs over the host's edge. Without that
    // floor the control's right edge would be at -6 instead of 0.
    host.Resize(4, 100);
    EXPECT_EQ(resizer.m_root.Width(), 10);
    EXPECT_EQ(host.ControlRect(701), CRect(-40, 10, 0, 30));  // 10 from the right of a 10-pixel root
}

TEST(WndResizer, ScrollingHostIsLaidOutOverItsScrollRange) {
    Host host(200, 100, WS_HSCROLL);
    CRect client;
    // The height is read back because the horizontal bar takes part of the 100 pixels.
    host.wnd.GetClientRect(&client);
    // The range is set before the resizer is hooked, so that the right anchor is measured against
    // a width of 400, not the 200 in view.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 400, 100, 0, 0};
    host.wnd.SetScrollInfo(SB_HORZ, &info, FALSE);
    host.AddControl(801, CRect(380, 10, 400, 20));
    CWndResizer resizer;
    resizer.Hook(&host.wnd);
    AddPanel(&resizer.m_root, new CWndResizer::CUIPanel(CRect(380, 10, 400, 20), 801), CWndResizer::ANCHOR_RIGHT);
    info.fMask = SIF_POS;
    info.nPos = 150;
    host.wnd.SetScrollInfo(SB_HORZ, &info, FALSE);
    // SetScrollInfo moves the thumb without sending WM_HSCROLL, so the message that brings the new
    // position to the resizer is sent by hand.
    host.wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), 0);
    // The root starts at minus the scroll position and keeps the range as its width: -150 + 400 =
    // 250. The control touching its right edge moves from 380 to 230.
    EXPECT_EQ(resizer.m_root, CRect(-150, 0, 250, client.bottom));
    EXPECT_EQ(host.ControlRect(801), CRect(230, 10, 250, 20));
}

TEST(WndResizer, HostNeverSeesEraseMessagesAndIsReleasedWhenDestroyed) {
    Host host(200, 100);
    // On the heap so that the test decides when it goes: it has to outlive the window to show what
    // the window's end leaves behind.
    auto* resizer = new CWndResizer();
    resizer->Hook(&host.wnd);
    Panel* grip = resizer->FindPanel(&resizer->m_root, L"_resizeGrip");
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->GetTypeName(), L"CGripperPanel");
    EXPECT_EQ(grip->anchor, 0x0Cu);
    EXPECT_EQ(grip->GetHookedWnd(), &host.wnd);
    // Hook itself adds the grip, sized like a scroll bar corner and anchored right and bottom, so
    // its corner follows the host's.
    EXPECT_EQ(*grip, CRect(200 - ::GetSystemMetrics(SM_CXHSCROLL), 100 - ::GetSystemMetrics(SM_CYVSCROLL), 200, 100));
    host.Resize(260, 140);
    EXPECT_EQ(grip->BottomRight(), CPoint(260, 140));

    // Drops what creation and resizing recorded, so the counts below cover just the two messages
    // sent here.
    host.wnd.m_messages.clear();
    EXPECT_EQ(host.wnd.SendMessage(WM_ERASEBKGND, 0, 0), 0);
    // Unlike the erase message, the size message is used by the resizer and still reaches the
    // host, exactly once.
    host.wnd.SendMessage(WM_SIZE, 0, MAKELPARAM(260, 140));
    EXPECT_EQ(host.wnd.Count(WM_ERASEBKGND), 0);
    EXPECT_EQ(host.wnd.Count(WM_SIZE), 1);

    // The end of the window empties the panel tree and lets go of the host, so the resizer can be
    // deleted afterwards.
    host.wnd.DestroyWindow();
    EXPECT_EQ(resizer->m_root.children.GetCount(), 0);
    EXPECT_EQ(resizer->m_root.GetHookedWnd(), nullptr);
    delete resizer;
}

}  // namespace
