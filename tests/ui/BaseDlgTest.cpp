// The base dialog and base view: the modal run that spares the main window, the list of open dialogs, the
// background in both skin modes, the cursor over the frame, the skin refresh, and the view's window class.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/WindowUtils.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BaseDlg.h"
#include "ui/BaseView.h"
#include "ui/UiMessages.h"

namespace {

using namespace ui_testing;

// Both numbers belong to these tests alone. The probe message lies above WM_APP, the range Windows
// leaves to applications, so no system message can be mistaken for it.
constexpr UINT kTestDialog = 9101;
constexpr UINT kProbe = WM_APP + 1;

// Each dialog test calls this before it creates a dialog, since the dialogs are made from the
// template's id. The static flag keeps the registration to one per process, however many tests
// run.
void RegisterTestDialog() {
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::DialogTemplate t;
    t.id = kTestDialog;
    // WS_SYSMENU is asked for on purpose: the modal test later finds it gone from the running
    // dialog, which proves something only if the template had it.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
    t.cx = 160;
    t.cy = 100;
    t.caption = L"test";
    t.fontFace = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {{L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 50, 14}};
    platform::RegisterDialogTemplate(t);
}

// Only handle values are compared, so it can also be asked about a window that is already
// destroyed.
bool Listed(HWND hwnd) {
    const std::vector<HWND>& list = OpenDialogList();
    return std::find(list.begin(), list.end(), hwnd) != list.end();
}

// Ends itself from inside its modal loop, noting what the windows around it looked like then.
class ProbeDlg : public CBaseDlg {
public:
    ProbeDlg(UINT templateId, CWnd* parent) : CBaseDlg(templateId, parent, TRUE) {
        m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
    }
    BOOL OnInitDialog() override {
        CBaseDlg::OnInitDialog();
        // Posted rather than sent, so the probe waits in the queue until the modal loop runs. Sent
        // from here, it would look at the windows and end the dialog while it is still being
        // initialised.
        PostMessage(kProbe, 0, 0);
        return TRUE;
    }
    HWND watchedChat = nullptr;
    HWND watchedMain = nullptr;
    // These three flags start as the opposite of what the modal test expects, so a probe that
    // never arrives fails the test instead of passing by default.
    bool chatEnabled = true;
    bool mainEnabled = false;
    bool listed = false;
    DWORD style = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kProbe) {
            // The states have to be read here, inside the loop: once RunModal has returned, the
            // chat window is enabled again. Both watched handles must therefore be set before the
            // run.
            chatEnabled = ::IsWindowEnabled(watchedChat) != FALSE;
            mainEnabled = ::IsWindowEnabled(watchedMain) != FALSE;
            listed = Listed(m_hWnd);
            style = GetStyle();
            EndDialog(IDOK);
            return 0;
        }
        return CBaseDlg::WindowProc(message, wParam, lParam);
    }
};

TEST(BaseDlg, RunModalFromAChatWindowLeavesTheMainWindowUsable) {
    TempHome home;
    TestSkin skin(home);
    RegisterTestDialog();
    RecorderWnd mainWnd, chat;
    ASSERT_TRUE(mainWnd.CreateTopLevel(RECT{0, 0, 300, 500}));
    ASSERT_TRUE(chat.CreateTopLevel(RECT{320, 0, 720, 400}));
    MainWindowScope main(&mainWnd);
    // The chat window is made active first, so that finding it active after the run shows that
    // activation came back to it.
    chat.SetActiveWindow();

    ProbeDlg dialog(kTestDialog, &chat);
    dialog.watchedChat = chat.m_hWnd;
    dialog.watchedMain = mainWnd.m_hWnd;
    EXPECT_EQ(dialog.RunModal(), IDOK);
    EXPECT_FALSE(dialog.chatEnabled);
    EXPECT_TRUE(dialog.mainEnabled);
    EXPECT_TRUE(dialog.listed);
    EXPECT_EQ(dialog.style & WS_SYSMENU, 0u);
    EXPECT_TRUE(chat.IsWindowEnabled());
    EXPECT_EQ(::GetActiveWindow(), chat.m_hWnd);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The dialog's own handle is null by now and can't be looked up. A null entry would mean that
    // the list kept a slot for the closed dialog.
    EXPECT_FALSE(std::count(OpenDialogList().begin(), OpenDialogList().end(), nullptr));

    // Opened over the main window itself, the main window stays enabled too.
    ProbeDlg overMain(kTestDialog, &mainWnd);
    // The chat handle only gives the probe a real window to query; its result is not checked in
    // this run.
    overMain.watchedChat = chat.m_hWnd;
    overMain.watchedMain = mainWnd.m_hWnd;
    EXPECT_EQ(overMain.RunModal(), IDOK);
    EXPECT_TRUE(overMain.mainEnabled);

    // A template that does not exist gives -1 and leaves the parent as it was.
    ProbeDlg missing(9199, &chat);
    EXPECT_EQ(missing.RunModal(), -1);
    EXPECT_TRUE(chat.IsWindowEnabled());
}

TEST(BaseDlg, BackgroundIsTheColourOrTheSkinUnderAWhiteVeil) {
    TempHome home;
    TestSkin skin(home);
    RegisterTestDialog();
    struct Case {
        const char* name;
        bool skinColor;
        Gdiplus::ARGB background;
        Gdiplus::ARGB top;    // at y 0
        Gdiplus::ARGB below;  // from y 60 on
    };
    // Lays white of the given alpha over an opaque colour, channel by channel; the 127 rounds to
    // nearest. For 0xFF204080 with alpha 0x32 (50), red is (32 * 205 + 255 * 50 + 127) / 255 = 76,
    // and the whole colour is 0xFF4C6599. With alpha 0xC8 (200) it is 0xFFCFD6E4.
    auto veil = [](Gdiplus::ARGB skinColor, int alpha) {
        auto mix = [&](int shift) {
            const int c = (skinColor >> shift) & 0xFF;
            return static_cast<Gdiplus::ARGB>((c * (255 - alpha) + 255 * alpha + 127) / 255) << shift;
        };
        return 0xFF000000u | mix(16) | mix(8) | mix(0);
    };
    const Case cases[] = {
        {"forgotten colour is black", false, 0xFF000000, 0xFF000000, 0xFF000000},
        {"white dialog", false, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {"skin colour", true, 0xFFFFFFFF, veil(0xFF204080, 0x32), veil(0xFF204080, 0xC8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinMngr* state = CSkinMngr::GetInstance();
        // The skin manager is shared by the whole process, so the flag is set for each case and
        // switched off again at the end of the round.
        state->m_bUseSkinColor = c.skinColor;
        state->m_skinColor = 0xFF204080;
        CBaseDlg dialog(kTestDialog, nullptr, TRUE);
        dialog.m_backgroundColor = Gdiplus::Color(c.background);
        ASSERT_TRUE(dialog.Create(kTestDialog, nullptr));
        CRect client;
        dialog.GetClientRect(&client);
        Gdiplus::Bitmap canvas(client.Width(), client.Height(), PixelFormat32bppARGB);
        {
            // The inner block destroys the Graphics before the pixels are read, so that all
            // drawing has reached the bitmap.
            Gdiplus::Graphics g(&canvas);
            dialog.DrawBackground(&g);
        }
        // Allows a difference of 3 in each channel for rounding in the drawing. Alpha is compared
        // too, so a background left translucent fails.
        auto near = [](Gdiplus::ARGB a, Gdiplus::ARGB b) {
            for (int shift : {0, 8, 16, 24}) {
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
                    return false;
            }
            return true;
        };
        Gdiplus::Color top, below;
        // One sample on the top row and one below y 60; the stretch between them is not checked.
        canvas.GetPixel(5, 0, &top);
        canvas.GetPixel(5, 70, &below);
        EXPECT_TRUE(near(top.GetValue(), c.top)) << std::hex << top.GetValue() << " vs " << c.top;
        EXPECT_TRUE(near(below.GetValue(), c.below)) << std::hex << below.GetValue() << " vs " << c.below;
        dialog.DestroyWindow();
        state->m_bUseSkinColor = false;
    }
}

TEST(BaseDlg, CursorOverTheFrameFollowsTheButtonsAndTheResizableFlag) {
    TempHome home;
    TestSkin skin(home);
    RegisterTestDialog();
    CBaseDlg dialog(kTestDialog, nullptr, TRUE);
    ASSERT_TRUE(dialog.Create(kTestDialog, nullptr));
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
    struct Case {
        UINT hit;
        bool resizable;
        int pressed;
        HCURSOR expected;
    };
    // The second case shows that the hand over a button does not depend on the resizable flag, the
    // last that a held scroll thumb outranks the button under the mouse.
    const Case cases[] = {
        {HTCLOSE, true, 0, hand},
        {HTMAXBUTTON, false, 0, hand},
        {HTLEFT, true, 0, sizing},
        {HTLEFT, false, 0, arrow},
        {HTCLOSE, true, CSkinFrame::PRESSED_THUMB, arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hit " << c.hit);
        dialog.m_skinFrame.m_bResizable = c.resizable;
        dialog.m_skinFrame.m_nPressedPart = c.pressed;
        ::SetCursor(arrow);
        // The low word of lParam is the hit code, the high word the mouse message. The cursor was
        // just reset to the arrow, so a hand or sizing cursor can only come from this message.
        EXPECT_TRUE(
            dialog.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.m_hWnd), MAKELPARAM(c.hit, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), c.expected);
    }
    dialog.m_skinFrame.m_nPressedPart = 0;
    dialog.DestroyWindow();
}

TEST(BaseDlg, SkinRefreshRendersTheTitleAgainAndRebuildsTheRegion) {
    TempHome home;
    TestSkin skin(home);
    RegisterTestDialog();
    CBaseDlg dialog(kTestDialog, nullptr, TRUE);
    ASSERT_TRUE(dialog.Create(kTestDialog, nullptr));
    EXPECT_TRUE(Listed(dialog.m_hWnd));
    dialog.MoveWindow(10, 10, 200, 150);
    CSkinMngr::GetInstance()->m_bUseSkinColor = true;
    // Without a title only the region changes: the pop-up-free main look with skin colour has diameter 6 corners.
    dialog.SendMessage(UWM_SKIN_REFRESH, 0, 0);
    EXPECT_EQ(dialog.m_skinFrame.m_pTitleBitmap, nullptr);
    CRgn region;
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It gives
    // ERROR for a window that has no region.
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(dialog.GetWindowRgn(region), ERROR);
    // A corner of diameter 6 is centred on (3, 3) with radius 3, and (1, 1) is about 2.8 away, so
    // just inside. A corner of diameter 12 would cut it off.
    EXPECT_TRUE(region.PtInRegion(1, 1));

    dialog.m_strTitle = L"설정";
    dialog.SendMessage(UWM_SKIN_REFRESH, 0, 0);
    ASSERT_NE(dialog.m_skinFrame.m_pTitleBitmap, nullptr);
    EXPECT_GT(dialog.m_skinFrame.m_pTitleBitmap->GetWidth(), 30u);
    testing_support::SaveGrab(testing_support::Grab(dialog.m_hWnd), "basedlg-skincolour");
    CSkinMngr::GetInstance()->m_bUseSkinColor = false;
    // Kept because the dialog's own handle is cleared on destruction, while the list must still be
    // searched for the old value.
    HWND handle = dialog.m_hWnd;
    dialog.DestroyWindow();
    EXPECT_FALSE(Listed(handle));
}

class TestView : public CBaseView {
protected:
    // The message map routes WM_CREATE here, and this only hands it on, so what the test sees is
    // the base's own work.
    afx_msg int OnCreate(LPCREATESTRUCT cs) { return CBaseView::OnCreate(cs); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestView, CBaseView)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(BaseView, ChildWithoutBorderListedOnlyWhenAskedTo) {
    RecorderWnd frame;
    ASSERT_TRUE(frame.CreateTopLevel(RECT{0, 0, 300, 400}));
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered);
        TestView view;
        // Must be set before Create, because the view is expected on the list as soon as it
        // exists.
        view.m_bRegister = registered;
        // WS_BORDER is requested so that its absence afterwards proves the base removed it. The
        // null class name leaves the choice of window class to the base, so the test asks the
        // window for the name below.
        ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 300, 400), &frame, 1));
        EXPECT_EQ(view.GetStyle() & WS_BORDER, 0u);
        EXPECT_EQ(Listed(view.m_hWnd), registered);
        EXPECT_TRUE(view.SendMessage(WM_ERASEBKGND, 0, 0));
        wchar_t className[64] = {};
        ::GetClassNameW(view.m_hWnd, className, 64);
        WNDCLASSW wc{};
        ASSERT_TRUE(::GetClassInfoW(nullptr, className, &wc));
        EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
        HWND handle = view.m_hWnd;
        view.DestroyWindow();
        // A view is never taken off the list by its base.
        EXPECT_EQ(Listed(handle), registered);
        // The registered view's handle is still listed, so the list is emptied by hand. Otherwise
        // a reused handle value could make the unregistered view look listed.
        OpenDialogList().clear();
    }
    frame.DestroyWindow();
}

}  // namespace
