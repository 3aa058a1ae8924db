// Pop-ups shown without activation on a real desktop, under each window manager the program meets (openbox and
// icewm, each on an Xvfb of its own): a tip, the information balloon and a drop list that appear over a main window
// where a person types leave the keyboard where it was and stay out of the taskbar; a tool window shown so that a
// person then clicks takes the keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DialogTip.h"
#include "ui/DropListWnd.h"
#include "ui/VorbelInfoTip.h"

namespace {

using namespace testing_support;
using ui_testing::RecorderWnd;

const char* const kWindowManagers[] = {"openbox", "icewm"};

// Runs the helper under each window manager; skipped where Xvfb or one of them is missing, as the other on-display
// tests are.
void RunUnderEachWindowManager(const char* helper) {
    QString missing;
    for (const char* manager : kWindowManagers) {
        SCOPED_TRACE(manager);
        const XvfbRun run = RunHelperOnXvfbUnder(QString::fromLatin1(helper), QString::fromLatin1(manager));
        if (run.noXvfb)
            GTEST_SKIP() << "no Xvfb";
        if (run.noWindowManager)
            missing += QStringLiteral(" ") + QString::fromLatin1(manager);
        EXPECT_TRUE(run.failure.empty()) << run.failure;
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "no" << missing.toStdString();
}

// Types a letter on the display as a person does; true when xdotool ended well.
bool Type(const char* letter) {
    return RunXdotool({QStringLiteral("key"), QString::fromLatin1(letter)});
}

bool ClickAt(const CPoint& point) {
    return RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x),
                       QString::number(point.y), QStringLiteral("click"), QStringLiteral("1")});
}

CPoint MiddleOf(const CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect.CenterPoint();
}

// Who has the keyboard, for failure messages.
std::string Keyboard() {
    std::ostringstream out;
    out << std::hex << "the window manager calls 0x" << ActiveWindow() << " active, 0x" << InputFocus()
        << " has the X focus";
    return out.str();
}

// A main window with an edit field in it, where the person clicked to type.
struct TypingWindow {
    bool Make() {
        if (!main.CreateTopLevel(CRect(40, 40, 360, 200)))
            return false;
        return edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(20, 20, 300, 44), &main, 1001) != FALSE;
    }
    CString Text() const {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    RecorderWnd main;
    CEdit edit;
};

// The person clicks into the edit field: the main window is active and the field has the keyboard.
void ClickIntoTheEdit(TypingWindow& w) {
    ASSERT_TRUE(w.Make());
    const XWindow main = XWindowOf(w.main.m_hWnd);
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(main) == 1; })) << "the main window was not mapped";
    ASSERT_TRUE(ClickAt(MiddleOf(w.edit)));
    ASSERT_TRUE(WaitForDesktop([&] {
        return ActiveWindow() == main && InputFocus() == main && ::GetFocus() == w.edit.m_hWnd;
    })) << "the click did not give the edit field the keyboard: "
        << Keyboard();
}

TEST(ShownWithoutActivationOnDisplay, ATipABalloonOrADropListLeavesTheKeyboardAndStaysOutOfTheTaskbar) {
    RunUnderEachWindowManager("ShownWithoutActivationXvfbHelper.LeavesTheKeyboard*");
}

TEST(ShownWithoutActivationXvfbHelper, LeavesTheKeyboardAndStaysOutOfTheTaskbar) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    TempHome home;
    ui_testing::TestSkin skin(home);
    TypingWindow w;
    ui_testing::MainWindowScope mainScope(&w.main);
    // Made at once as the login view makes it: it goes as soon as something else is activated.
    CDropListWnd list;
    ASSERT_TRUE(list.Create(&w.main, 0));
    list.m_items = {L"one", L"two"};
    ASSERT_NO_FATAL_FAILURE(ClickIntoTheEdit(w));
    const XWindow main = XWindowOf(w.main.m_hWnd);

    // The tip belongs to the field under the pointer; the balloon to the main window.
    CDialogTip tip;
    ASSERT_TRUE(tip.Create(&w.edit));
    CVorbelInfoTip balloon;
    ASSERT_TRUE(balloon.CreateTip(&w.main));
    CRect field;
    w.edit.GetClientRect(&field);
    CRect fieldOnScreen;
    w.edit.GetWindowRect(&fieldOnScreen);
    const int placement = 10;
    struct Case {
        const char* what;
        CWnd& wnd;
        std::function<void()> show;
        const char* letter;
    };
    const Case cases[] = {
        {"the tip", tip, [&] { tip.ShowTip(L"a status cut short", field); }, "a"},
        {"the balloon", balloon,
         [&] { balloon.ShowAboveRect(0, L"a notice", &fieldOnScreen, &placement, nullptr, nullptr); }, "b"},
        {"the drop list", list,
         [&] {
             list.SetWindowPos(nullptr, fieldOnScreen.left, fieldOnScreen.bottom + 3, 200, 80,
                               SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
         },
         "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XWindow focus = InputFocus();
        c.show();
        ASSERT_TRUE(c.wnd.IsWindowVisible()) << "not shown";
        const XWindow shown = XWindowOf(c.wnd.m_hWnd);
        ASSERT_TRUE(WaitForDesktop([&] { return Viewable(shown); })) << "not on the screen";
        ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
        EXPECT_EQ(ActiveWindow(), main) << Keyboard() << " (the pop-up is 0x" << std::hex << shown << ")";
        EXPECT_EQ(InputFocus(), focus) << Keyboard() << " (the pop-up is 0x" << std::hex << shown << ")";
        EXPECT_EQ(::GetActiveWindow(), w.main.m_hWnd);
        EXPECT_EQ(::GetFocus(), w.edit.m_hWnd);
        const std::vector<XWindow> clients = ClientList();
        if (std::find(clients.begin(), clients.end(), shown) != clients.end())
            EXPECT_TRUE(HasNetState(shown, "_NET_WM_STATE_SKIP_TASKBAR")) << "listed for the taskbar";

        const CString before = w.Text();
        ASSERT_TRUE(Type(c.letter));
        EXPECT_TRUE(WaitFor([&] { return w.Text() != before; }))
            << "the typed letter did not reach the edit field: " << Keyboard();
        EXPECT_EQ(w.Text(), before + CString(c.letter));
        c.wnd.ShowWindow(SW_HIDE);
    }
}

TEST(ShownWithoutActivationOnDisplay, AToolWindowShownSoTakesTheKeyboardWhenAPersonClicksIt) {
    RunUnderEachWindowManager("ShownWithoutActivationXvfbHelper.TakesTheKeyboardWhenClicked");
}

TEST(ShownWithoutActivationXvfbHelper, TakesTheKeyboardWhenClicked) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    TypingWindow w;
    ui_testing::MainWindowScope mainScope(&w.main);
    ASSERT_NO_FATAL_FAILURE(ClickIntoTheEdit(w));
    // Stands for a picker that a window opens beside itself while the person goes on typing there.
    RecorderWnd picker;
    ASSERT_TRUE(picker.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"picker", WS_POPUP, 60, 220, 200, 120,
                                w.main.m_hWnd, nullptr));
    picker.ShowWindow(SW_SHOWNOACTIVATE);
    const XWindow shown = XWindowOf(picker.m_hWnd);
    ASSERT_TRUE(WaitForDesktop([&] { return Viewable(shown); })) << "not on the screen";
    ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
    ASSERT_EQ(::GetActiveWindow(), w.main.m_hWnd);

    ASSERT_TRUE(ClickAt(MiddleOf(picker)));
    EXPECT_TRUE(WaitForDesktop([&] {
        return ActiveWindow() == shown && InputFocus() == shown && ::GetActiveWindow() == picker.m_hWnd;
    })) << "the clicked window did not take the keyboard: "
        << Keyboard() << " (the clicked window is 0x" << std::hex << shown << ")";
    picker.Clear();
    ASSERT_TRUE(Type("d"));
    EXPECT_TRUE(WaitFor([&] { return picker.Count(WM_CHAR) > 0; })) << "the typed letter did not reach it";
}

}  // namespace
