// The quick view bar: its one-line text, when it asks for a repaint, its colours and the command its click sends.
#include <gtest/gtest.h>

#include "chat/ChatMessages.h"
#include "chat/QuickViewWnd.h"
#include "core/TextConversions.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"

using namespace testing_support;

namespace {

// The parent records the messages it receives, and the bar lies in it from y = 20 to 49 across the
// full 400 pixels. The parent is declared first, so the bar is destroyed before it.
struct QuickViewFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(50, 50, 450, 130)));
        ASSERT_TRUE(bar.Create(&parent, kChatQuickViewId));
        bar.SetWindowPos(nullptr, 0, 20, 400, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // Passing FALSE asks without erasing, and the update region stays pending, so the question
    // does not change the answer.
    bool RepaintAsked() {
        CRect update;
        return bar.GetUpdateRect(&update, FALSE) != FALSE;
    }
    ui_testing::RecorderWnd parent;
    CQuickViewWnd bar;
};

TEST_F(QuickViewFixture, ShowsOneLineWithBreaksDroppedAndTabsAsSpaces) {
    struct Case {
        const wchar_t* given;
        const wchar_t* shown;
        bool repaint;
    };
    const Case cases[] = {
        {L"민지 : 첫 줄\r\n둘째 줄", L"민지 : 첫 줄둘째 줄", true},
        {L"a\tb\t\tc\n", L"a b  c", true},
        {L"\r\n", L"", false},  // nothing left: no repaint
        {L"", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.given));
        // Paints whatever the previous case left pending; without it an old request would be
        // counted as coming from this SetText.
        bar.UpdateWindow();
        ASSERT_FALSE(RepaintAsked());
        bar.SetText(c.given);
        EXPECT_EQ(bar.GetText(), c.shown);
        EXPECT_EQ(RepaintAsked(), c.repaint);
    }
}

TEST_F(QuickViewFixture, PaintsWhiteTextOnGreyAndAClickSendsCommand1101ToTheParent) {
    bar.SetText(L"민지 : 안녕");
    const QImage grab = Grab(parent.m_hWnd);
    SaveGrab(grab, QStringLiteral("chat-quick-view"));
    // Left of the text inset: the bar's grey; in the text: white strokes (anti-aliased at their edges).
    EXPECT_EQ(RgbAt(grab, 3, 35), 0x656566u);
    bool white = false;
    for (int x = 9; x < 80 && !white; ++x) {
        for (int y = 22; y < 48 && !white; ++y) {
            const unsigned rgb = RgbAt(grab, x, y);
            // All three channels must exceed 0xE0, or 224. The bar's grey has channels of about
            // 101, so the background cannot pass for a stroke.
            white = (rgb & 0xFF) > 0xE0 && ((rgb >> 8) & 0xFF) > 0xE0 && ((rgb >> 16) & 0xFF) > 0xE0;
        }
    }
    EXPECT_TRUE(white);

    // Drops what was recorded during creation and painting, so the count below starts with the
    // click.
    parent.Clear();
    ClickClient(bar.m_hWnd, POINT{100, 15});
    ASSERT_TRUE(WaitFor([&] { return parent.Count(WM_COMMAND) > 0; }));
    const MSG* command = parent.Last(WM_COMMAND);
    // Comparing the whole wParam also requires a notification code of 0 in its high word; lParam
    // names the bar as the sender.
    EXPECT_EQ(command->wParam, kChatQuickViewId);
    EXPECT_EQ(command->lParam, reinterpret_cast<LPARAM>(bar.m_hWnd));
}

}  // namespace
