// Windows shown without activation on a real desktop, under each window manager the program meets (openbox, icewm and
// fluxbox, each on an Xvfb of its own): a tip, the information balloon and a drop list that appear over a main window
// where a person types leave the keyboard where it was and stay out of the taskbar; a tool window shown so that a
// person then clicks takes the keyboard; a window brought up for the program (a room opened for a message) leaves
// every typed key where it is typed, even as the program puts its own focus into it, and takes the keyboard into that
// control once the person activates it from the taskbar; owned windows have no taskbar entry of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "platform/windows/Resources.h"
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

// The person clicks into the edit field (of a typing window made first, when asked), that many pixels right of its
// middle: the main window is active and the field has the keyboard. A click where the last one was would be a double
// click, which selects what it hits.
void ClickIntoTheEdit(TypingWindow& w, bool make = true, int across = 0) {
    if (make)
        ASSERT_TRUE(w.Make());
    const XWindow main = XWindowOf(w.main.m_hWnd);
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(main) == 1; })) << "the main window was not mapped";
    ASSERT_TRUE(ClickAt(MiddleOf(w.edit) + CPoint(across, 0)));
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

// Stands for a room opened for a message: made hidden with a first field and an input box, it asks itself by a posted
// message to put the keyboard into the input box (as a room's initialisation does), which it handles once shown.
constexpr UINT kFocusTheInputBox = WM_APP + 1;

// What an edit field holds, readable in failure messages.
std::string TextOf(const CEdit& edit) {
    CString text;
    edit.GetWindowText(text);
    return CStringA(text).GetString();
}

struct Room {
    virtual ~Room() = default;
    virtual CWnd& Window() = 0;
    CEdit first;
    CEdit input;
    bool focusMoved = false;
};

template <typename Base>
class RoomWindow : public Base, public Room {
public:
    CWnd& Window() override { return *this; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kFocusTheInputBox)
            return Base::WindowProc(message, wParam, lParam);
        input.SetFocus();
        focusMoved = true;
        return 0;
    }
};

// A dialog gives the keyboard to the control it saved; any other window to the one its default handling kept. A
// dialog without an owner is made as the main view makes rooms, with a window object that has no window.
std::unique_ptr<Room> MakeRoom(bool dialog, CWnd* owner = nullptr) {
    std::unique_ptr<Room> room;
    if (dialog) {
        auto made = std::make_unique<RoomWindow<CDialog>>();
        platform::DialogTemplate layout;
        layout.style = WS_POPUP;
        layout.cx = 160;
        layout.cy = 60;
        CWnd noOwner;
        if (!made->CreateIndirect(&layout, owner ? owner : &noOwner))
            return nullptr;
        room = std::move(made);
    } else {
        auto made = std::make_unique<RoomWindow<RecorderWnd>>();
        if (!made->CreateTopLevel(CRect(0, 0, 260, 110), WS_POPUP))
            return nullptr;
        room = std::move(made);
    }
    CWnd& window = room->Window();
    window.SetWindowPos(nullptr, 200, 240, 260, 110, SWP_NOZORDER | SWP_NOACTIVATE);
    const DWORD field = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    if (!room->first.Create(field, CRect(10, 10, 250, 34), &window, 1001) ||
        !room->input.Create(field, CRect(10, 60, 250, 84), &window, 1002))
        return nullptr;
    return room;
}

// How a window is brought up for the program, and the state its window manager then gives it (1 normal, 3 iconic).
struct Shown {
    const char* what;
    bool dialog;
    int command;
    int state;
};
const Shown kShown[] = {
    {"a dialog shown minimised", true, SW_SHOWMINNOACTIVE, 3},
    {"a window shown without activation", false, SW_SHOWNOACTIVATE, 1},
};

// Makes the room and brings it up while the person goes on typing into the edit field ("b"): its own focus move runs
// after it was shown. Returns once the window manager has taken it in.
std::unique_ptr<Room> BringUpWhileTyping(const Shown& shown) {
    std::unique_ptr<Room> room = MakeRoom(shown.dialog);
    EXPECT_TRUE(room) << "the room was not made";
    if (!room)
        return nullptr;
    room->Window().PostMessage(kFocusTheInputBox);
    room->Window().ShowWindow(shown.command);
    EXPECT_TRUE(Type("b"));
    const XWindow window = XWindowOf(room->Window().m_hWnd);
    EXPECT_TRUE(WaitForDesktop([&] { return room->focusMoved && WmState(window) == shown.state; }))
        << "not taken in as asked: the state is " << WmState(window);
    EXPECT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
    return room;
}

TEST(ShownWithoutActivationOnDisplay, AWindowBroughtUpForTheProgramLeavesEveryTypedKeyWhereItIsTyped) {
    RunUnderEachWindowManager("ShownWithoutActivationXvfbHelper.LeavesEveryTypedKey");
}

TEST(ShownWithoutActivationXvfbHelper, LeavesEveryTypedKey) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    TypingWindow w;
    ui_testing::MainWindowScope mainScope(&w.main);
    ASSERT_NO_FATAL_FAILURE(ClickIntoTheEdit(w));
    const XWindow main = XWindowOf(w.main.m_hWnd);
    const XWindow focus = InputFocus();
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(shown.what);
        const std::string before = TextOf(w.edit);
        ASSERT_TRUE(Type("a"));
        std::unique_ptr<Room> room = BringUpWhileTyping(shown);
        ASSERT_TRUE(room);
        const XWindow window = XWindowOf(room->Window().m_hWnd);
        ASSERT_TRUE(Type("c"));
        EXPECT_TRUE(WaitFor([&] { return TextOf(w.edit) == before + "abc"; }))
            << "the edit field holds \"" << TextOf(w.edit) << "\": " << Keyboard();
        ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
        EXPECT_EQ(ActiveWindow(), main) << Keyboard() << " (the room is 0x" << std::hex << window << ")";
        EXPECT_EQ(InputFocus(), focus) << Keyboard() << " (the room is 0x" << std::hex << window << ")";
        EXPECT_EQ(WmState(window), shown.state) << "the room was brought up";
        EXPECT_EQ(::GetActiveWindow(), w.main.m_hWnd);
        EXPECT_EQ(::GetFocus(), w.edit.m_hWnd);
        EXPECT_EQ(TextOf(room->input), "");
    }
}

TEST(ShownWithoutActivationOnDisplay, AWindowBroughtUpForTheProgramTakesTheKeyboardIntoItsControlFromTheTaskbar) {
    RunUnderEachWindowManager("ShownWithoutActivationXvfbHelper.TakesTheKeyboardFromTheTaskbar");
}

TEST(ShownWithoutActivationXvfbHelper, TakesTheKeyboardFromTheTaskbar) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    TypingWindow w;
    ui_testing::MainWindowScope mainScope(&w.main);
    ASSERT_TRUE(w.Make());
    int across = 0;
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(shown.what);
        // The room of the case before is gone; the person clicks back into the edit field.
        ASSERT_NO_FATAL_FAILURE(ClickIntoTheEdit(w, false, across));
        across += 20;
        const std::string before = TextOf(w.edit);
        std::unique_ptr<Room> room = BringUpWhileTyping(shown);
        ASSERT_TRUE(room);
        const XWindow window = XWindowOf(room->Window().m_hWnd);

        // As a taskbar or a pager asks for a person's click on the window's entry.
        ASSERT_TRUE(RunXdotool({QStringLiteral("windowactivate"), QString::number(window)}));
        ASSERT_TRUE(WaitForDesktop([&] {
            return ActiveWindow() == window && InputFocus() == window && WmState(window) == 1 &&
                   ::GetActiveWindow() == room->Window().m_hWnd && ::GetFocus() == room->input.m_hWnd;
        })) << "the room did not take the keyboard into its input box: "
            << Keyboard() << " (the room is 0x" << std::hex << window << ")";
        ASSERT_TRUE(Type("d"));
        EXPECT_TRUE(WaitFor([&] { return TextOf(room->input) == "d"; }))
            << "the typed letter did not reach the input box: " << Keyboard();
        EXPECT_EQ(TextOf(room->first), "");
        EXPECT_EQ(TextOf(w.edit), before + "b");
    }
}

TEST(ShownWithoutActivationOnDisplay, OwnedWindowsHaveNoTaskbarEntryOfTheirOwn) {
    RunUnderEachWindowManager("ShownWithoutActivationXvfbHelper.OwnedWindowsHaveNoTaskbarEntry");
}

// Whether the window manager lists the window for the taskbar.
bool Listed(XWindow window) {
    const std::vector<XWindow> clients = ClientList();
    return std::find(clients.begin(), clients.end(), window) != clients.end() &&
           !HasNetState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}

TEST(ShownWithoutActivationXvfbHelper, OwnedWindowsHaveNoTaskbarEntry) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    RecorderWnd main;
    ui_testing::MainWindowScope mainScope(&main);
    ASSERT_TRUE(main.CreateTopLevel(CRect(40, 40, 360, 200)));
    const XWindow mainWindow = XWindowOf(main.m_hWnd);
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(mainWindow) == 1; })) << "the main window was not mapped";
    ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
    EXPECT_TRUE(Listed(mainWindow)) << "the main window is not in the taskbar";

    // Checked while the window is up, as the window manager holds it.
    const auto expectUnlisted = [&](QWidget* frame) {
        ASSERT_TRUE(frame);
        const XWindow window = static_cast<XWindow>(frame->winId());
        ASSERT_TRUE(WaitForDesktop([&] { return WmState(window) == 1; })) << "not taken in";
        ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
        EXPECT_FALSE(Listed(window)) << "listed for the taskbar";
        EXPECT_EQ(TransientFor(window), mainWindow) << "not kept with its owner";
    };
    {
        SCOPED_TRACE("an owned dialog");
        std::unique_ptr<Room> dialog = MakeRoom(true, &main);
        ASSERT_TRUE(dialog);
        dialog->Window().ShowWindow(SW_SHOW);
        expectUnlisted(FrameWidgetOf(dialog->Window().m_hWnd));
    }
    {
        SCOPED_TRACE("a message box");
        bool checked = false;
        // Looked at from inside the box's own loop, then closed.
        QTimer::singleShot(0, [&] {
            WaitFor([] { return QApplication::activeModalWidget() != nullptr; });
            QWidget* box = QApplication::activeModalWidget();
            expectUnlisted(box);
            checked = box != nullptr;
            if (box)
                box->close();
        });
        ::MessageBoxW(main.m_hWnd, L"a notice", L"Vorbel", MB_OK);
        EXPECT_TRUE(checked) << "the box was never up";
    }
    EXPECT_TRUE(Listed(mainWindow)) << "the main window left the taskbar";
}

}  // namespace
