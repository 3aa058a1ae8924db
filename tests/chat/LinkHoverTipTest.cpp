// The hover tip of the chat window's bubble list: while the pointer rests on a web link or a bare web address, the
// tip shows the address a click would really open; over a file button or outside every link no tip shows.
#include <gtest/gtest.h>

#include "chat/LinkCommand.h"
#include "core/TextConversions.h"
#include "core/TextForms.h"
#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;
using namespace testing_support;

namespace {

struct HoverFixture {
    HoverFixture() {
        CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
        parent.CreateTopLevel(CRect(40, 40, 440, 340));
        EXPECT_TRUE(list.Create(CRect(0, 0, 400, 300), &parent));
        list.SetHoverTextSource(LinkHoverText);
    }
    ~HoverFixture() {
        list.DestroyWindow();
        CVorbelListCtrl::ReleaseSharedCaches();
    }
    void Add(const std::wstring& text) {
        const int zero = 0, color = 0, background = -1, weight = 400, kind = 2, two = 2, markup = 1, size = 12;
        const int position = -1;
        const RECT margins{9, 1, 9, 1};
        list.AddItem(text, L"", L"", L"", L"dotum", size, color, background, weight, zero, zero, zero, kind, two, zero,
                     L"kim", zero, zero, markup, margins, position, L"20140305130500", zero);
    }
    // Rests the pointer on a point of the list's client area, as the desktop reports it.
    void PointAt(CPoint client) {
        CPoint screen = client;
        list.ClientToScreen(&screen);
        Mouse(list.m_hWnd, QEvent::MouseMove, screen);
    }
    bool TipShown() const { return list.m_hoverTip.GetSafeHwnd() && list.m_hoverTip.IsWindowVisible(); }
    ListParent parent;
    CVorbelListCtrl list;
};

CPoint CentreOf(const std::map<int, CBubbleHitAreas>& areas) {
    return areas.empty() ? CPoint(-100, -100) : areas.begin()->second[0].rect.CenterPoint();
}

}  // namespace

TEST(LinkHoverTip, ShowsTheRealTargetOfWebLinksOnlyWhileThePointerRestsOnThem) {
    HoverFixture f;
    PictureFolder folder;
    const std::wstring normal = folder.Png("btn_01_n.png", 40, 20);
    f.Add(L"<a href='link:https://bank.example@evil.example/login'>your bank</a> or www.Example.org/Path");
    f.Add(L"<a href='link:javascript:alert(1)'>run this</a>");
    f.Add(L"<button href=\"open:/home/me/a.pdf\" text=\"Open\" normal=\"" +
          std::wstring(EscapeBubbleText(CString(normal.c_str())).GetString()) + L"\"/>");
    Grab(f.parent.m_hWnd);  // lays the bubbles out at their client places
    const CBubbleTextBlock& links = f.list.GetItem(0)->messageBlock;
    const CBubbleTextBlock& script = f.list.GetItem(1)->messageBlock;
    const CBubbleTextBlock& file = f.list.GetItem(2)->messageBlock;
    ASSERT_EQ(links.LinkAreas().size(), 1u);
    ASSERT_EQ(links.UrlAreas().size(), 1u);
    ASSERT_EQ(script.LinkAreas().size(), 1u);
    ASSERT_EQ(file.ButtonAreas().size(), 1u);

    struct Case {
        const char* what;
        CPoint at;
        const wchar_t* tip;  // nullptr: no tip
    };
    const Case cases[] = {
        {"a link whose text hides where it goes", CentreOf(links.LinkAreas()), L"https://evil.example/login"},
        {"a bare address", CentreOf(links.UrlAreas()), L"http://www.example.org/Path"},
        {"a link that may not be opened", CentreOf(script.LinkAreas()), nullptr},
        {"a file button", CentreOf(file.ButtonAreas()), nullptr},
    };
    const CPoint nowhere(390, 290);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.PointAt(c.at);
        ASSERT_EQ(f.list.m_overLink, 1) << "the pointer is over the link or button";
        if (c.tip) {
            ASSERT_TRUE(f.TipShown());
            EXPECT_EQ(WideToUtf8(f.list.m_hoverTip.m_strText.GetString()), WideToUtf8(c.tip));
        } else {
            EXPECT_FALSE(f.TipShown());
        }
        // The tip goes once the pointer leaves the link, so the next one can show.
        f.PointAt(nowhere);
        EXPECT_TRUE(WaitFor([&] { return !f.TipShown(); }, 3000));
    }
}
