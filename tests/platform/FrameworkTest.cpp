// The framework layer: message maps and their handler signatures, command routing and reflection, child controls,
// dialogs from templates run modally, and the dialog keys.
#include <gtest/gtest.h>

#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/windows/Controls.h"
#include "platform/windows/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::ClickClient;
using testing_support::Key;
using testing_support::Pump;
using testing_support::WaitFor;

// A number fixed at compile time in the private WM_USER range, so ON_MESSAGE can map it directly.
constexpr UINT UWM_PING = WM_USER + 77;
// This number is handed out at run time, so it lives in a variable and is mapped with
// ON_REGISTERED_MESSAGE instead of ON_MESSAGE.
UINT g_registeredPing = RegisterWindowMessageW(L"FrameworkTestPing");

// An owner-drawn button that draws itself when its parent reflects WM_DRAWITEM.
class SelfDrawnButton : public CButton {
public:
    int draws = 0;
    UINT lastState = 0;
    // The fill colour tells the state: yellow at rest, blue while ODS_SELECTED is set. The brush
    // is made anew on each call, so it is deleted before returning.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++draws;
        lastState = dis->itemState;
        HBRUSH b = ::CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 255, 0));
        ::FillRect(dis->hDC, &dis->rcItem, b);
        ::DeleteObject(b);
    }
};

// The parent window most tests share. Its handlers do little but leave a trace, in the log, in the
// packed size or in a return value, from which a test can tell which map entry ran and with what
// arguments.
class Host : public CWnd {
public:
    std::vector<std::wstring> log;
    SelfDrawnButton drawn;
    CEdit edit;
    // Width and height packed into one number, cx * 1000 + cy, so 300 by 200 reads 300200. The two
    // stay distinct only while the height is below 1000.
    int size = 0;

    // The host window has to exist before its children, which take it as their parent. The ids 101
    // and 102 are the ones the message map names, so they must change together.
    BOOL CreateHost() {
        if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                      nullptr)) {
            return FALSE;
        }
        // BS_OWNERDRAW makes the button ask its parent to paint it; the parent reflects the
        // request back to DrawItem. In the host it covers x 10 to 60 and y 10 to 40.
        drawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), this, 101);
        edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 50, 200, 70), this, 102);
        return TRUE;
    }

protected:
    // Logs before anything else, which puts "create" at the front of the log. The base result is
    // passed on, since -1 from WM_CREATE would stop the creation.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        log.push_back(L"create");
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy) {
        size = cx * 1000 + cy;
        CWnd::OnSize(type, cx, cy);
    }
    // The sum depends on both parameters, so an answer of 5 to (2, 3) shows that each was
    // unpacked.
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    afx_msg LRESULT OnRegisteredPing(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 3); }
    afx_msg void OnDrawnClicked() { log.push_back(L"clicked"); }
    afx_msg void OnEditChange() { log.push_back(L"change"); }
    // One handler serves the ids 200 to 210 and receives the id that was sent, so the log entry
    // shows which it was.
    afx_msg void OnRange(UINT id) { log.push_back(L"range" + std::to_wstring(id)); }
    // The notification code is unsigned in the header; the cast turns it back into the negative
    // number, giving "notify-12". What is written to the result becomes the return value of the
    // sender's WM_NOTIFY.
    afx_msg void OnEditNotify(NMHDR* header, LRESULT* result) {
        log.push_back(L"notify" + std::to_wstring(static_cast<int>(header->code)));
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};

// Messages without an entry here go on to the map of CWnd.
BEGIN_MESSAGE_MAP(Host, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(UWM_PING, OnPing)
    ON_REGISTERED_MESSAGE(g_registeredPing, OnRegisteredPing)
    ON_BN_CLICKED(101, OnDrawnClicked)
    ON_EN_CHANGE(102, OnEditChange)
    ON_COMMAND_RANGE(200, 210, OnRange)
    // Common-control notification codes are negative numbers.
    ON_NOTIFY(0u - 12u, 102, OnEditNotify)
END_MESSAGE_MAP()

TEST(Framework, MessageMapsUnpackTheirMessagesAndRouteCommands) {
    Host host;
    ASSERT_TRUE(host.CreateHost());
    EXPECT_EQ(host.log.front(), L"create");
    // The popup has no caption or border, so the client area is the whole 300 by 200 window.
    EXPECT_EQ(host.size, 300 * 1000 + 200);
    EXPECT_EQ(host.SendMessage(UWM_PING, 2, 3), 5);
    EXPECT_EQ(host.SendMessage(g_registeredPing, 7), 21);
    // The low word is the command id and the high word the code; 205 lies inside the mapped range
    // of 200 to 210.
    host.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0), 0);
    EXPECT_EQ(host.log.back(), L"range205");
    // The id and the code must both match the ON_NOTIFY entry, or the handler would not run.
    NMHDR header{host.edit.m_hWnd, 102, 0u - 12u};
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 102, reinterpret_cast<LPARAM>(&header)), 7);
    EXPECT_EQ(host.log.back(), L"notify-12");
    // The permanent map gives back the C++ object that created the window, not a temporary wrapper
    // around its handle.
    EXPECT_EQ(CWnd::FromHandlePermanent(host.m_hWnd), &host);
    EXPECT_EQ(host.GetDlgItem(101), &host.drawn);
    host.DestroyWindow();
    EXPECT_EQ(host.m_hWnd, nullptr);
}

TEST(Framework, OwnerDrawnButtonDrawsThroughReflectionAndClicksOnRelease) {
    Host host;
    ASSERT_TRUE(host.CreateHost());
    QImage grab = testing_support::Grab(host.m_hWnd);
    testing_support::SaveGrab(grab, QStringLiteral("platform-owner-drawn-button"));
    EXPECT_GT(host.drawn.draws, 0);
    // The point lies inside the button, and yellow is the colour DrawItem uses when the button is
    // not pressed.
    EXPECT_EQ(testing_support::RgbAt(grab, 20, 20), 0xFFFF00u);
    // Pressing shows the pressed state; moving off and releasing does not click.
    POINT inside{20, 20};
    // Mouse events are sent in screen coordinates, so the button's own point is converted first.
    POINT screen = inside;
    host.drawn.ClientToScreen(&screen);
    testing_support::Mouse(host.drawn.m_hWnd, QEvent::MouseButtonPress, screen);
    EXPECT_TRUE(host.drawn.GetState() & BST_PUSHED);
    // The button is 50 by 30, so an offset of 200 and 100 lands well outside it.
    POINT outside{screen.x + 200, screen.y + 100};
    // A move changes no button, hence NoButton, but the left one is still reported as held.
    testing_support::Mouse(host.drawn.m_hWnd, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
    testing_support::Mouse(host.drawn.m_hWnd, QEvent::MouseButtonRelease, outside);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), L"clicked"), 0);
    ClickClient(host.drawn.m_hWnd, inside);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), L"clicked"), 1);
    host.DestroyWindow();
}

TEST(Framework, EditControlReportsChangesAndTakesTypedText) {
    Host host;
    ASSERT_TRUE(host.CreateHost());
    host.edit.SetWindowText(L"가나");
    // Setting the text from the program notifies the parent too, and exactly once.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), L"change"), 1);
    CString text;
    host.edit.GetWindowText(text);
    EXPECT_EQ(text, L"가나");
    host.edit.SetFocus();
    // Selects the whole text, so that the typed letter replaces it instead of being added to it.
    host.edit.SetSel(0, -1);
    Key(host.edit.m_hWnd, Qt::Key_A, QStringLiteral("다"));
    host.edit.GetWindowText(text);
    EXPECT_EQ(text, L"다");
    host.edit.SetLimitText(3);
    host.edit.SetWindowText(L"");
    for (int i = 0; i < 5; ++i) Key(host.edit.m_hWnd, Qt::Key_X, QStringLiteral("x"));
    // Five letters are typed against a limit of three; the last two are dropped.
    EXPECT_EQ(host.edit.GetWindowTextLength(), 3);
    host.DestroyWindow();
}

// A dialog built from a template, as the program's dialogs are.
constexpr UINT kTestDialogId = 9001;
// Ties the edit item of the templates to the field that DoDataExchange reads and writes.
constexpr UINT kNameEdit = 1001;

// The template is looked up by id, so RegisterTestDialog has to run before DoModal.
class NameDialog : public CDialog {
public:
    NameDialog() : CDialog(kTestDialogId) {}
    CString name = L"초기값";
    bool initialised = false;

protected:
    // Runs in both directions: it fills the field from the name when the dialog opens and reads it
    // back on OK. The length check follows the transfer because it tests the value just read; 11
    // characters fail it and OK does not close the dialog.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kNameEdit, name);
        DDV_MaxChars(pDX, name, 10);
    }
    // The base call does the first data exchange, so the field already shows the name afterwards.
    // Returning TRUE leaves the initial focus to the dialog manager.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = true;
        return TRUE;
    }
};

// A modal dialog template of the tests' size and font with the controls given.
void RegisterTemplate(UINT id, const wchar_t* caption, std::vector<platform::DialogItemTemplate> items) {
    platform::DialogTemplate t;
    t.id = id;
    // DS_SETFONT is what makes a template's font face and size count.
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Dialog units, which scale with the template's font, not pixels.
    t.cx = 200;
    t.cy = 80;
    t.caption = caption;
    t.fontFace = L"굴림";
    t.fontSize = 9;
    t.items = std::move(items);
    platform::RegisterDialogTemplate(t);
}

// Each test that opens this dialog calls this first, so it does not depend on another test having
// run.
void RegisterTestDialog() {
    RegisterTemplate(kTestDialogId, L"이름",
                     {
                         {L"Edit", L"", kNameEdit, WS_TABSTOP | WS_BORDER, 0, 10, 10, 120, 14},
                         {L"Button", L"확인", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 40, 50, 14},
                         {L"Button", L"취소", IDCANCEL, WS_TABSTOP, 0, 70, 40, 50, 14},
                     });
}

TEST(Framework, EditingKeysPasteThroughTheFieldAndNoAcceleratorTakesThemFromIt) {
    struct Case {
        DWORD style;
        // Zero means that no limit is set on the field.
        int limit;
        const char* clipboard;
        const wchar_t* text;
    };
    // The limit of 4 cuts "ab-12 3" to "ab-1". Number fields keep just the digits, dropping signs,
    // spaces and line breaks, so "+82:10\r\n99" becomes "821099". The read-only field takes
    // nothing.
    const Case cases[] = {
        {0, 0, "ab-12 3", L"ab-12 3"},
        {0, 4, "ab-12 3", L"ab-1"},
        {ES_NUMBER, 0, "010-1234 5678\n", L"01012345678"},
        {ES_NUMBER | ES_MULTILINE, 0, "+82:10\r\n99", L"821099"},
        {ES_READONLY, 0, "ab", L""},
    };
    Host host;
    ASSERT_TRUE(host.CreateHost());
    for (const Case& c : cases) {
        // A new field per case keeps the text, style and limit of one case out of the next; it is
        // destroyed at the end because the id 103 is used again.
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(10, 80, 200, 100), &host, 103));
        if (c.limit)
            edit.SetLimitText(c.limit);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        edit.SetFocus();
        Key(edit.m_hWnd, Qt::Key_V, QString(), Qt::ControlModifier);
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, c.text) << c.clipboard;
        edit.DestroyWindow();
    }
    // Composed input in a number field, and a paste from the field's own menu, keep their digits too.
    for (DWORD style : {DWORD(ES_NUMBER), DWORD(ES_NUMBER | ES_MULTILINE)}) {
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 80, 200, 100), &host, 103));
        edit.SetFocus();
        // Committing this text leaves "12"; the paste below adds "34" from "-3:4", which gives the
        // expected "1234".
        testing_support::InputMethod(edit.m_hWnd, QString(), QStringLiteral("가1나2"));
        QGuiApplication::clipboard()->setText(QStringLiteral("-3:4"));
        // The widget behind the window depends on ES_MULTILINE, so just one of the two casts
        // succeeds and one paste happens.
        QWidget* control = platform::detail::FindLive(edit.m_hWnd)->control;
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->paste();
        if (auto* multi = qobject_cast<QPlainTextEdit*>(control))
            multi->paste();
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, L"1234") << style;
        edit.DestroyWindow();
    }
    // A table that makes Ctrl+V a command leaves it to a focused field and takes it everywhere else.
    platform::AcceleratorTemplate accelerators;
    accelerators.id = 0x7E10;
    accelerators.entries.push_back(ACCEL{static_cast<BYTE>(FVIRTKEY | FCONTROL), 'V', 0x7E11});
    // The table has to be registered before it can be loaded by its id.
    platform::RegisterAccelerators(accelerators);
    HACCEL table = ::LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(0x7E10));
    ASSERT_NE(table, nullptr);
    host.edit.SetFocus();
    Key(host.edit.m_hWnd, Qt::Key_V, QString(), Qt::ControlModifier);  // leaves Ctrl down
    // Built by hand and never dispatched, so only the accelerator's decision is tested.
    MSG press = platform::detail::MakeMessage(host.edit.m_hWnd, WM_KEYDOWN, 'V', 0);
    EXPECT_EQ(::TranslateAcceleratorW(host.m_hWnd, table, &press), 0);
    // The focus stays in the edit; just the window the message is addressed to changes, and with
    // it the answer.
    press.hwnd = host.m_hWnd;
    EXPECT_EQ(::TranslateAcceleratorW(host.m_hWnd, table, &press), 1);
    host.DestroyWindow();
}

TEST(Framework, ModalDialogFromTemplateExchangesDataAndEndsWithEnter) {
    RegisterTestDialog();
    Host owner;
    ASSERT_TRUE(owner.CreateHost());
    NameDialog dialog;
    // The timer's context object: when it goes at the end of the test, a pending callback that
    // refers to the test's locals is cancelled.
    QObject guard;
    bool sawOwnerDisabled = false;
    // Typing and Enter arrive while the modal loop runs.
    QTimer::singleShot(50, &guard, [&] {
        // Must be read inside the modal loop, as the owner is enabled again once DoModal returns.
        sawOwnerDisabled = !owner.IsWindowEnabled();
        HWND edit = ::GetDlgItem(dialog.m_hWnd, kNameEdit);
        CString shown;
        CWnd::FromHandle(edit)->GetWindowText(shown);
        EXPECT_EQ(shown, L"초기값");
        ::SetWindowTextW(edit, L"새이름");
        // Enter in the field presses the default button, IDOK, which reads the new text into the
        // name and ends the loop.
        Key(edit, Qt::Key_Return, QStringLiteral("\r"));
    });
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.name, L"새이름");
    EXPECT_TRUE(sawOwnerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    owner.DestroyWindow();
}

TEST(Framework, EscapeCancelsAndInvalidDataKeepsTheDialogOpen) {
    RegisterTestDialog();
    NameDialog dialog;
    QObject guard;  // the timers end with the test
    int attempts = 0;
    // A named std::function, because the step schedules itself again. The timers copy it, but its
    // captures refer to locals of this test.
    std::function<void()> step = [&] {
        HWND edit = ::GetDlgItem(dialog.m_hWnd, kNameEdit);
        ++attempts;
        if (attempts == 1) {
            // Longer than the 10 characters DDV allows: OK fails and the dialog stays.
            ::SetWindowTextW(edit, L"12345678901");
            ::SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
            // The second step runs in the same modal loop, which it can do only if the failed OK
            // left the dialog open.
            QTimer::singleShot(20, &guard, step);
        } else {
            EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
            Key(edit, Qt::Key_Escape, QStringLiteral("\x1b"));
        }
    };
    QTimer::singleShot(30, &guard, step);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Two steps show that it was Escape, not the refused OK, that ended the dialog.
    EXPECT_EQ(attempts, 2);
}

TEST(Framework, ADialogStartsOnItsFirstTabStopAndTabFollowsTheTemplateOrder) {
    constexpr UINT kFocusDialogId = 9002;
    RegisterTemplate(kFocusDialogId, L"순서",
                     {
                         {L"Static", L"이름", 1000, WS_VISIBLE, 0, 10, 2, 60, 8},
                         {L"Edit", L"", kNameEdit, WS_TABSTOP | WS_BORDER | WS_VISIBLE, 0, 10, 10, 120, 14},
                         {L"Button", L"확인", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON | WS_VISIBLE, 0, 10, 40, 50, 14},
                         {L"Button", L"숨김", 1002, WS_TABSTOP, 0, 70, 40, 50, 14},  // hidden: no stop
                         {L"Button", L"취소", IDCANCEL, WS_TABSTOP | WS_VISIBLE, 0, 130, 40, 50, 14},
                     });
    Host owner;
    ASSERT_TRUE(owner.CreateHost());
    CDialog dialog(kFocusDialogId, &owner);
    QObject guard;
    std::vector<int> focused;  // the control ids the focus visits
    QTimer::singleShot(50, &guard, [&] {
        const auto focusId = [] { return ::GetDlgCtrlID(::GetFocus()); };
        focused.push_back(focusId());
        // With FALSE as the last parameter, a zero wParam moves to the next tab stop and a nonzero
        // one to the previous. Three steps forward visit OK, Cancel and, wrapping round, the edit
        // again.
        for (int i = 0; i < 3; ++i) {
            ::SendMessageW(dialog.m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
            focused.push_back(focusId());
        }
        ::SendMessageW(dialog.m_hWnd, WM_NEXTDLGCTL, 1, FALSE);  // backwards
        focused.push_back(focusId());
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    // The edit comes first because the static is no tab stop, and the hidden button 1002 does not
    // appear. The last entry is the step backwards, wrapping from the edit to Cancel.
    EXPECT_EQ(focused, (std::vector<int>{int(kNameEdit), IDOK, IDCANCEL, int(kNameEdit), IDCANCEL}));
    owner.DestroyWindow();
}

TEST(Framework, AModalDialogThatEndsGivesTheActivationAndTheFocusBackToItsOwner) {
    RegisterTestDialog();
    Host owner;
    ASSERT_TRUE(owner.CreateHost());
    // Set before the dialog opens, so there is a focus to give back.
    owner.edit.SetFocus();
    CDialog dialog(kTestDialogId, &owner);
    QObject guard;
    HWND activeWhileOpen = nullptr, dialogWindow = nullptr;
    QTimer::singleShot(30, &guard, [&] {
        // Both handles are taken while the dialog is open, since they cannot be compared after its
        // window is gone.
        activeWhileOpen = ::GetActiveWindow();
        dialogWindow = dialog.m_hWnd;
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(activeWhileOpen, dialogWindow);
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
    EXPECT_EQ(::GetFocus(), owner.edit.m_hWnd);
    // Typing checks that keys really reach the field again, beyond what GetFocus reports.
    Key(owner.edit.m_hWnd, Qt::Key_A, QStringLiteral("a"));
    CString text;
    owner.edit.GetWindowText(text);
    EXPECT_EQ(text, L"a");
    owner.DestroyWindow();
}

TEST(Framework, AModalDialogWhoseOwnerIsDestroyedReturns) {
    RegisterTestDialog();
    Host owner;
    ASSERT_TRUE(owner.CreateHost());
    CDialog dialog(kTestDialogId, &owner);
    QObject guard;
    bool rescued = false;
    QTimer::singleShot(30, &guard, [&] { owner.DestroyWindow(); });
    // Only a loop that waits on after its window went needs this to end it.
    QTimer::singleShot(60000, &guard, [&] {
        // Ends the loop so that a failure shows as a failed expectation rather than a test that
        // hangs.
        rescued = true;
        dialog.EndModalLoop(IDCANCEL);
    });
    // The -1 sets this apart from IDCANCEL, which an ordinary cancel or the rescue timer would
    // give.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(Framework, StaticWithoutNotifyLetsTheMouseThroughToItsParent) {
    Host host;
    ASSERT_TRUE(host.CreateHost());
    CStatic label;
    label.Create(L"라벨", WS_CHILD | WS_VISIBLE, CRect(100, 100, 200, 120), &host);
    // HTTRANSPARENT passes the mouse on to the window beneath; a static does this unless it has
    // SS_NOTIFY.
    EXPECT_EQ(::SendMessageW(label.m_hWnd, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    CStatic clickable;
    clickable.Create(L"링크", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(100, 130, 200, 150), &host, 300);
    // The point is in screen coordinates. The host stands at (10, 10), so this label covers x 110
    // to 210 and y 140 to 160 on the screen, and (150, 150) is inside it.
    EXPECT_NE(::SendMessageW(clickable.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTTRANSPARENT);
    host.DestroyWindow();
}

// Records the order of its destruction messages.
class Tracker : public CWnd {
public:
    // Not owned. It has to be set before the window is destroyed, because both handlers use it
    // unchecked.
    std::vector<std::wstring>* order = nullptr;
    std::wstring name;

protected:
    afx_msg void OnDestroy() {
        order->push_back(name + L".destroy");
        CWnd::OnDestroy();
    }
    // Logs before the base call, which detaches the object from its window.
    afx_msg void OnNcDestroy() {
        order->push_back(name + L".ncdestroy");
        CWnd::OnNcDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Tracker, CWnd)
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(Framework, DestroyWindowSendsDestroyToParentFirstAndNcDestroyToChildrenFirst) {
    // Declared before the trackers, so it outlives them.
    std::vector<std::wstring> order;
    Tracker parent, child;
    parent.order = child.order = &order;
    parent.name = L"parent";
    child.name = L"child";
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
    parent.DestroyWindow();
    // WM_DESTROY goes from the parent down while the children still exist; WM_NCDESTROY comes from
    // the children up, so the parent's is last.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"parent.destroy", L"child.destroy", L"child.ncdestroy",
                                                 L"parent.ncdestroy"}));
    // The child's object is detached as well, although only the parent was destroyed explicitly.
    EXPECT_EQ(child.m_hWnd, nullptr);
}

}  // namespace
