// The pop-up windows other windows borrow: the dimming overlay over the main window, the hover tip, the country
// drop list and the caret-less edit field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <QLineEdit>
#include <QStyle>

#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DialogTip.h"
#include "ui/DimWnd.h"
#include "ui/DropListWnd.h"
#include "ui/EditCtrlEx.h"
#include "ui/UiMessages.h"

namespace {

using namespace ui_testing;
using testing_support::Mouse;
using testing_support::Pump;
using testing_support::WaitFor;

TEST(DimWnd, OneOverlayOverTheMainWindowThatFollowsIt) {
    RecorderWnd mainWnd;
    ASSERT_TRUE(mainWnd.CreateTopLevel(RECT{100, 100, 400, 600}));
    MainWindowScope main(&mainWnd);
    const LONG_PTR ownProc = ::GetWindowLongPtrW(mainWnd.m_hWnd, GWLP_WNDPROC);

    CDimWnd* dim = CDimWnd::ShowDim();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(CDimWnd::ShowDim(), nullptr);  // a second one is never made
    CRect rect;
    dim->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(98, 98, 407, 607));
    EXPECT_TRUE(dim->IsWindowVisible());
    EXPECT_EQ(::GetActiveWindow(), mainWnd.m_hWnd);
    EXPECT_EQ(::GetWindow(dim->m_hWnd, GW_OWNER), mainWnd.m_hWnd);
    BYTE alpha = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(dim->m_hWnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 150);
    EXPECT_TRUE(dim->GetExStyle() & WS_EX_TOOLWINDOW);

    // Its paint cuts it to the main window's rectangle (a rounded region leaves out its right and bottom edges).
    dim->UpdateWindow();
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(dim->GetWindowRgn(region), ERROR);
    CRect box;
    region.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(2, 2, 302, 502));

    mainWnd.MoveWindow(150, 120, 320, 480);
    dim->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(150, 120, 471, 601));

    dim->DestroyWindow();
    EXPECT_EQ(CDimWnd::Current(), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(mainWnd.m_hWnd, GWLP_WNDPROC), ownProc);
    CDimWnd* again = CDimWnd::ShowDim();
    ASSERT_NE(again, nullptr);
    again->DestroyWindow();
}

TEST(DimWnd, NothingToDimWithoutAMainWindow) {
    MainWindowScope none(nullptr);
    EXPECT_EQ(CDimWnd::ShowDim(), nullptr);
}

TEST(DialogTip, ShowsUnderThePointerInsideTheWorkAreaAndGoesWhenThePointerLeaves) {
    TempHome home;
    TestSkin skin(home);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RecorderWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(work));
    CDialogTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.m_bFollowCursor = 1;
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOPMOST);

    const RECT region{100, 100, 300, 200};
    ::SetCursorPos(work.left + 50, work.top + 50);
    tip.ShowTip(L"숨은 친구", region);
    EXPECT_FALSE(tip.IsWindowVisible());  // the pointer is outside the region

    struct Case {
        const char* name;
        POINT pointer;  // in the owner's client area
    };
    const Case cases[] = {
        {"middle", {150, 150}},
        {"against the right and bottom edges", {work.right - work.left - 5, work.bottom - work.top - 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT around{c.pointer.x - 10, c.pointer.y - 10, c.pointer.x + 10, c.pointer.y + 10};
        POINT screen = c.pointer;
        owner.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        tip.ShowTip(L"숨은 친구 목록에서\r\n다시 보이게 합니다", around);
        ASSERT_TRUE(tip.IsWindowVisible());
        CRect rect;
        tip.GetWindowRect(&rect);
        EXPECT_GE(rect.Width(), 20);
        EXPECT_LE(rect.right, work.right);
        EXPECT_LE(rect.bottom, work.bottom);
        EXPECT_EQ(rect.left, std::min<LONG>(screen.x, work.right - rect.Width()));
        EXPECT_EQ(rect.top, std::min<LONG>(screen.y + 16, work.bottom - rect.Height()));
        testing_support::SaveGrab(testing_support::Grab(tip.m_hWnd), "dialogtip");
        // Shown already: a second call changes nothing.
        tip.ShowTip(L"x", around);
        EXPECT_EQ(tip.m_strText, L"숨은 친구 목록에서\r\n다시 보이게 합니다");
        // The pointer leaves the region: the tip goes within its 100 ms check.
        ::SetCursorPos(screen.x + 40, screen.y);
        EXPECT_TRUE(WaitFor([&] { return !tip.IsWindowVisible(); }, 2000));
    }
    tip.DestroyWindow();
    owner.DestroyWindow();
}

// However long the text and wherever the pointer, the tip is no wider than 400 pixels and stays inside the work
// area: an unbreakable word ends with an ellipsis, lines beyond the work area's height are left out.
TEST(DialogTip, ALongTextFitsTheWorkArea) {
    TempHome home;
    TestSkin skin(home);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RecorderWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(work));
    const auto brackets = [](std::size_t n) { return std::wstring(n / 2, L'(') + std::wstring(n - n / 2, L')'); };
    std::wstring lines;
    for (int i = 0; i < 2000; ++i)
        lines += L"줄 " + std::to_wstring(i) + L"\r\n";
    struct Case {
        const char* name;
        std::wstring text;
        POINT pointer;  // in the owner's client area
    };
    const LONG right = work.right - work.left - 5, bottom = work.bottom - work.top - 5;
    const Case cases[] = {
        {"20 brackets at the right edge", brackets(20), {right, 20}},
        {"40,000 brackets at the right edge", brackets(40'000), {right, 20}},
        {"1,000,000 brackets at the left edge", brackets(1'000'000), {5, 20}},
        {"2,000 lines at the bottom", lines, {200, bottom}},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDialogTip tip;
        ASSERT_TRUE(tip.Create(&owner));
        const RECT around{c.pointer.x - 10, c.pointer.y - 10, c.pointer.x + 10, c.pointer.y + 10};
        POINT screen = c.pointer;
        owner.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        tip.ShowTip(c.text.c_str(), around);
        ASSERT_TRUE(tip.IsWindowVisible());
        CRect rect;
        tip.GetWindowRect(&rect);
        EXPECT_LE(rect.Width(), 400);
        EXPECT_GE(rect.left, work.left);
        EXPECT_GE(rect.top, work.top);
        EXPECT_LE(rect.right, work.right);
        EXPECT_LE(rect.bottom, work.bottom);
        testing_support::SaveGrab(testing_support::Grab(tip.m_hWnd), QString("dialogtip_long_%1").arg(++shot));
        tip.DestroyWindow();
    }
    owner.DestroyWindow();
}

TEST(DropListWnd, RowsByPointerAndClicksThatChooseOrNot) {
    TempHome home;
    TestSkin skin(home);
    RecorderWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(RECT{100, 100, 400, 400}));
    CDropListWnd list;
    list.m_items = {L"대한민국 +82", L"USA +1", L"Canada +1", L"日本 +81", L"Australia +61", L"UK +44"};
    ASSERT_TRUE(list.Create(&owner, 0));
    EXPECT_TRUE(list.IsWindowVisible());
    EXPECT_FALSE(list.GetExStyle() & WS_EX_APPWINDOW);
    wchar_t title[32] = {};
    ::GetWindowTextW(list.m_hWnd, title, 32);
    EXPECT_STREQ(title, L"SkinWindow");
    list.SetWindowPos(nullptr, 120, 140, 160, 186, SWP_NOZORDER | SWP_NOACTIVATE);

    auto clientToScreen = [&](int x, int y) {
        POINT p{x, y};
        list.ClientToScreen(&p);
        return p;
    };
    Mouse(list.m_hWnd, QEvent::MouseMove, clientToScreen(50, 70));
    EXPECT_EQ(list.m_nHotRow, 2);
    QImage grab = testing_support::Grab(list.m_hWnd);
    testing_support::SaveGrab(grab, "droplist");
    EXPECT_EQ(testing_support::RgbAt(grab, 100, 70), 0xDFF6FAu);
    EXPECT_EQ(testing_support::RgbAt(grab, 100, 33), 0xDADADAu);  // the line under the first row

    // Below the last row: nothing chosen, the list stays.
    testing_support::ClickClient(list.m_hWnd, POINT{50, 3 + 30 * 6 + 1});
    EXPECT_EQ(owner.Count(UWM_DROPLIST_SELECTED), 0);
    EXPECT_TRUE(list.IsWindowVisible());
    // Just above the first row still chooses row 0.
    owner.m_messages.clear();
    list.m_nSelectedRow = 4;
    testing_support::ClickClient(list.m_hWnd, POINT{50, 1});
    EXPECT_EQ(owner.Count(UWM_DROPLIST_SELECTED), 1);
    EXPECT_EQ(list.m_nSelectedRow, 0);
    EXPECT_FALSE(list.IsWindowVisible());

    // Shown again and then left for another window: hidden, and the owner is told.
    list.ShowWindow(SW_SHOW);
    list.SetActiveWindow();
    owner.m_messages.clear();
    owner.SetActiveWindow();
    EXPECT_FALSE(list.IsWindowVisible());
    EXPECT_EQ(owner.Count(UWM_DROPLIST_CLOSED), 1);
    list.DestroyWindow();
    owner.DestroyWindow();
}

TEST(EditCtrlEx, HidesItsCaretWhenFocusedOrChanged) {
    RecorderWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(RECT{0, 0, 200, 100}));
    CEditCtrlEx edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(5, 5, 195, 30), &parent, 10));
    auto* line = qobject_cast<QLineEdit*>(platform::detail::FindLive(edit.m_hWnd)->control);
    ASSERT_NE(line, nullptr);
    // The field's caret is as wide as its style says; a hidden caret is zero wide.
    auto caretWidth = [&] { return line->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, line); };
    ASSERT_GT(caretWidth(), 0) << "a new field shows its caret like any other";
    const std::pair<const char*, std::function<void()>> moments[] = {
        {"focus", [&] { edit.SetFocus(); }},
        {"text change", [&] { edit.SetWindowText(L"1.0.1.245"); }},
    };
    for (const auto& [name, moment] : moments) {
        parent.SetFocus();
        ::ShowCaret(edit.m_hWnd);
        ASSERT_GT(caretWidth(), 0) << name;
        moment();
        testing_support::Pump();
        EXPECT_EQ(caretWidth(), 0) << name;
    }
    EXPECT_EQ(::GetFocus(), parent.m_hWnd) << "the text change happened without the focus";
    edit.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
