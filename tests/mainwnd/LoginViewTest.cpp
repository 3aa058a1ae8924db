/*
 * Drives the login view through its controls, messages and settings, and checks what it asks of
 * its parent, what it stores and which notice it ends in. ViewFixture puts the view into a
 * HostWnd, which counts the login requests but never answers them, while the FrameFixture beneath
 * collects the notices and the stored secrets. Make replaces the view by a new one over the same
 * settings, so one view can save what the next restores. Settings that a view is to start from
 * have to be written before Make.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QClipboard>

#include "mainwnd/VorbelLoginView.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "ui/DropListWnd.h"
#include "ui/ImageTextButton.h"

namespace {

using mainwnd_testing::FrameFixture;
using testing_support::ClickClient;
using testing_support::Key;
using testing_support::Pump;
using testing_support::WaitFor;

// A parent for a login view on its own: it stands in for the frame and counts the login requests.
class HostWnd : public CWnd {
public:
    // Destroyed here, while the object is still a HostWnd, so that the last messages reach its own
    // WindowProc.
    ~HostWnd() override {
        if (m_hWnd) DestroyWindow();
    }
    // The window is visible because a child counts as visible only when its parent is, and the
    // tests ask the view's controls for that.
    bool Create() {
        return CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 500, nullptr,
                        nullptr);
    }
    int requests = 0;
    // The lParam of each progress message, in order of arrival.
    std::vector<LPARAM> progress;

protected:
    // Notes the two messages and passes everything on. No login follows a request, so the view
    // stays in its waiting state until a test resets it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_LOGIN_REQUEST) ++requests;
        if (message == UWM_TASKBAR_PROGRESS) progress.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A login view in a host window, with the fixture's settings, secret store and notice recorder.
struct ViewFixture {
    // Declared first and so destroyed last: the view and the host go before the settings and
    // recorders they use.
    FrameFixture base{false};
    HostWnd host;
    std::unique_ptr<CVorbelLoginView> view;

    ViewFixture() {
        EXPECT_TRUE(host.Create());
        theApp.m_pMainWnd = &host;
    }
    // The view's window goes before the view object and before its parent.
    ~ViewFixture() {
        if (view && view->GetSafeHwnd()) view->DestroyWindow();
    }
    // Gives a new view and ends the previous one, so a reference from an earlier call is no longer
    // valid. The old window is destroyed before its object is replaced.
    CVorbelLoginView& Make() {
        if (view && view->GetSafeHwnd()) view->DestroyWindow();
        view = std::make_unique<CVorbelLoginView>();
        // Set before Create, because a view with auto-login may send its request without any
        // further call.
        view->m_hNotifyWnd = host.m_hWnd;
        EXPECT_TRUE(view->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 470), &host, AFX_IDW_PANE_FIRST));
        Pump(20);
        return *view;
    }
    CString Text(CEdit& edit) {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    // A key that was never written reads as empty, which the tests use to tell that nothing was
    // saved.
    CString Setting(LPCWSTR key) { return GetAppConfig().GetValue(key, L""); }
    CString PasswordHint() { return GetLangConfig().GetValue(L"lang.loginview.password_input", L""); }
};

TEST(LoginView, FieldChecksAndTheNetworkTestEndInTheirNoticeWithoutARequest) {
    struct Case {
        const char* name;
        bool useIdHint;
        const wchar_t* id;
        bool usePasswordHint;
        const wchar_t* password;
        bool network;
        int code;
    };
    // Each case has one thing wrong. The code is the number of the expected notice: 4 for the id,
    // 5 for the password, 2 for the network. A field that holds its hint text counts as empty.
    const Case cases[] = {
        {"empty id", false, L"", false, L"vorbel1234", true, 4},
        {"id hint", true, L"", false, L"vorbel1234", true, 4},
        {"empty password", false, L"01012345678", false, L"", true, 5},
        {"password hint", false, L"01012345678", true, L"", true, 5},
        {"id not only digits", false, L"010-1234:5678", false, L"vorbel1234", true, 4},
        {"no network", false, L"01012345678", false, L"vorbel1234", false, 2},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so that the requests, notices and progress values start
        // from nothing.
        ViewFixture f;
        CVorbelLoginView& v = f.Make();
        v.m_editId.SetWindowText(c.useIdHint ? CString(GetLangConfig().GetValue(L"lang.loginview.id_sample", L""))
                                             : CString(c.id));
        v.m_editPassword.SetWindowText(
            c.usePasswordHint ? CString(GetLangConfig().GetValue(L"lang.loginview.password_input", L""))
                              : CString(c.password));
        // The check is a static function pointer, so a lambda without captures can take its place.
        if (!c.network) CVorbelLoginView::s_pfnHasNetworkAddress = [] { return false; };
        v.OnLogin();
        Pump(20);
        EXPECT_EQ(f.host.requests, 0) << c.name;
        ASSERT_EQ(f.base.notices.size(), 1u) << c.name;
        EXPECT_EQ(f.base.notices[0], mainwnd_testing::LoginNotice(c.code)) << c.name;
        // A refused login must leave the view ready for another try: button enabled, animation
        // stopped, and exactly one progress message, the error.
        EXPECT_TRUE(v.m_btnLogin.IsWindowEnabled()) << c.name;
        EXPECT_FALSE(v.m_bLoadingRunning) << c.name;
        EXPECT_EQ(f.host.progress, std::vector<LPARAM>{TASKBAR_PROGRESS_ERROR}) << c.name;
        // A network check failure stops before the boxes are written.
        EXPECT_EQ(f.Setting(L"auto_login").IsEmpty(), !c.network) << c.name;
    }
}

TEST(LoginView, TheIdIsTheCountryCodeAndTheNumberWithoutOneLeadingZero) {
    struct Case {
        int country;
        const wchar_t* typed;
        const wchar_t* id;
    };
    // Row 0 gives +82, row 2 gives +1 and row 4 gives +61. Only one zero is dropped: 001234
    // becomes 01234 and then +8201234. An empty field gives an empty id, not a bare country code.
    const Case cases[] = {
        {0, L"01012345678", L"+821012345678"}, {0, L"1012345678", L"+821012345678"},
        {0, L"001234", L"+8201234"},           {2, L"4165550100", L"+14165550100"},
        {4, L"0412345678", L"+61412345678"},   {0, L"", L""},
    };
    ViewFixture f;
    CVorbelLoginView& v = f.Make();
    for (const Case& c : cases) {
        v.m_pCountryList->m_nSelectedRow = c.country;
        v.m_editId.SetWindowText(c.typed);
        EXPECT_EQ(v.GetLoginId(), c.id) << c.typed;
    }
    // The country is picked from the list that opens under the country box.
    CRect client;
    v.GetClientRect(&client);
    // The click lands in the country box in the middle of the view; the arrow stays highlighted as
    // long as the list is open.
    ClickClient(v.m_hWnd, POINT{client.Width() / 2, 187});
    ASSERT_TRUE(v.m_pCountryList->IsWindowVisible());
    EXPECT_TRUE(v.m_bArrowHover);
    // Three full rows below the top margin and 15 pixels more is inside the fourth row, index 3.
    // That row is +81, so 09012345678 reads as +819012345678 below.
    ClickClient(v.m_pCountryList->m_hWnd, POINT{100, CDropListWnd::kTopMargin + 3 * CDropListWnd::kRowHeight + 15});
    EXPECT_FALSE(v.m_pCountryList->IsWindowVisible());
    EXPECT_FALSE(v.m_bArrowHover);
    v.m_editId.SetWindowText(L"09012345678");
    EXPECT_EQ(v.GetLoginId(), L"+819012345678");
}

// Three views in turn share one set of settings: the first saves, the second restores and unticks
// the box, the third starts without a password.
TEST(LoginView, TheLoginIsSavedAndRestoredAndAnUntickedBoxForgetsThePassword) {
    ViewFixture f;
    {
        CVorbelLoginView& v = f.Make();
        v.m_pCountryList->m_nSelectedRow = 3;
        FrameFixture::Type(v.m_editId, L"09012345678");
        FrameFixture::Type(v.m_editPassword, L"secret-1");
        v.m_bSavePassword = true;
        v.OnLogin();
        // The host does not answer, so the view is seen as it waits for the login to finish.
        EXPECT_EQ(f.host.requests, 1);
        EXPECT_FALSE(v.m_btnLogin.IsWindowEnabled()) << "the button waits for the login";
        EXPECT_TRUE(v.m_bLoadingRunning);
    }
    EXPECT_EQ(f.Setting(L"save_login_pwd"), L"true");
    EXPECT_EQ(f.Setting(L"auto_login"), L"false");
    // The number is saved as typed, with its leading zero and without the country code; the
    // country is kept apart as the row index.
    EXPECT_EQ(f.Setting(L"last_login_id"), L"09012345678");
    EXPECT_EQ(f.Setting(L"phonecode_Index"), L"3");
    EXPECT_EQ(f.base.secrets.secrets[L"last_login_pwd"], L"secret-1");
    EXPECT_EQ(f.Setting(L"last_login_pwd"), L"") << "the secret store holds it, the settings file does not";

    {
        CVorbelLoginView& v = f.Make();
        EXPECT_EQ(f.Text(v.m_editId), L"09012345678");
        EXPECT_EQ(f.Text(v.m_editPassword), L"secret-1");
        // A restored password is masked, unlike the hint, which uses the same field.
        EXPECT_EQ(v.m_editPassword.GetPasswordChar(), L'*');
        EXPECT_EQ(v.GetLoginId(), L"+819012345678");
        // Unticking the box forgets the password at once.
        CRect client;
        v.GetClientRect(&client);
        const int cx = client.Width() / 2;
        // A point in the save-password box, given from the middle of the view.
        ClickClient(v.m_hWnd, POINT{cx + 2, 298});
        EXPECT_FALSE(v.m_bSavePassword);
        // No login is needed for this: the click itself removes the secret and writes the setting.
        EXPECT_TRUE(f.base.secrets.secrets.empty());
        EXPECT_EQ(f.Setting(L"save_login_pwd"), L"false");
    }
    {
        // The saved index may not fit the list. Both 9, past the end, and -1 have to fall back to
        // row 0 instead of being used as an index.
        GetAppConfig().SetValue(L"phonecode_Index", L"9");
        CVorbelLoginView& v = f.Make();
        EXPECT_EQ(f.Text(v.m_editPassword), f.PasswordHint()) << "no password without the box, but the hint";
        EXPECT_EQ(v.SelectedCountry(), 0) << "an index outside the list reads as the first country";
        GetAppConfig().SetValue(L"phonecode_Index", L"-1");
        EXPECT_EQ(f.Make().SelectedCountry(), 0);
    }
}

TEST(LoginView, AutoLoginStartsByItselfOnlyWithASavedPassword) {
    struct Case {
        const char* name;
        bool passwordSaved;
        int requests;
    };
    const Case cases[] = {{"saved", true, 1}, {"not saved", false, 0}};
    for (const Case& c : cases) {
        ViewFixture f;
        GetAppConfig().SetValue(L"auto_login", L"true");
        GetAppConfig().SetValue(L"save_login_pwd", L"true");
        GetAppConfig().SetValue(L"last_login_id", L"01012345678");
        // The box is marked as ticked in both cases; only the secret itself is missing in the
        // second.
        if (c.passwordSaved) f.base.secrets.secrets[L"last_login_pwd"] = L"vorbel1234";
        CVorbelLoginView& v = f.Make();
        // The lock on the save-password box follows the auto-login setting, even when no password
        // was found.
        EXPECT_TRUE(v.m_bAutoLoginForced) << c.name;
        // The login starts by itself from the message loop, so the loop has to run before the
        // requests are counted.
        Pump(50);
        EXPECT_EQ(f.host.requests, c.requests) << c.name;
        // Without a password the automatic login ends silently; the notice for an empty password
        // belongs to a login the user asked for.
        EXPECT_TRUE(f.base.notices.empty()) << c.name;
        if (c.passwordSaved) {
            EXPECT_EQ(v.GetPassword(), L"vorbel1234");
        }
    }
}

TEST(LoginView, TabMovesOnAndEnterLogsInOnceWhileTheLoginRuns) {
    ViewFixture f;
    CVorbelLoginView& v = f.Make();
    FrameFixture::Type(v.m_editId, L"01012345678");
    // Tab goes from the id to the password and from there to the login button.
    Key(v.m_editId.m_hWnd, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), v.m_editPassword.m_hWnd);
    v.m_editPassword.SetWindowText(L"vorbel1234");
    Key(v.m_editPassword.m_hWnd, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), v.m_btnLogin.m_hWnd);
    v.m_editPassword.SetFocus();
    Key(v.m_editPassword.m_hWnd, Qt::Key_Return);
    EXPECT_EQ(f.host.requests, 1);
    // The first request is still open, so a second Enter must not send another.
    Key(v.m_editPassword.m_hWnd, Qt::Key_Return);
    EXPECT_EQ(f.host.requests, 1) << "the button is disabled while the login runs";
    // Ends the wait by hand, as the host never does. The save box was not ticked, so the password
    // goes too.
    v.ResetAfterLogin();
    EXPECT_TRUE(v.m_btnLogin.IsWindowEnabled());
    EXPECT_EQ(v.GetPassword(), L"") << "an unsaved password is not kept";
}

TEST(LoginView, AutoLoginTicksAndLocksSavePassword) {
    ViewFixture f;
    CVorbelLoginView& v = f.Make();
    CRect client;
    v.GetClientRect(&client);
    const int cx = client.Width() / 2;
    // Points in the two boxes, which stand side by side at the same height.
    const POINT autoBox{cx - 112, 298}, saveBox{cx + 2, 298};
    ClickClient(v.m_hWnd, autoBox);
    EXPECT_TRUE(v.m_bAutoLogin);
    // Auto-login needs a saved password, so ticking it ticks the other box as well and locks it.
    EXPECT_TRUE(v.m_bSavePassword);
    EXPECT_TRUE(v.m_bAutoLoginForced);
    ClickClient(v.m_hWnd, saveBox);
    EXPECT_TRUE(v.m_bSavePassword) << "locked while auto-login is on";
    ClickClient(v.m_hWnd, autoBox);
    EXPECT_FALSE(v.m_bAutoLogin);
    EXPECT_FALSE(v.m_bAutoLoginForced);
    // Unticking auto-login lifts the lock but leaves the password box ticked; this click is the
    // one that clears it.
    ClickClient(v.m_hWnd, saveBox);
    EXPECT_FALSE(v.m_bSavePassword);
}

// Whether any pixel of the area is clearly darker than white.
bool HasInk(const QImage& image, const QRect& area) {
    // QRect's bottom and right are the last row and column inside the area, hence the inclusive
    // comparisons. The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200) return true;
    return false;
}

TEST(LoginView, TheFormAndTheExistingNumberChoiceAsDrawn) {
    ViewFixture f;
    CVorbelLoginView& v = f.Make();
    QImage empty = testing_support::Grab(v.m_hWnd);
    testing_support::SaveGrab(empty, "login-view-empty");
    // The view lays its parts out from the middle, so the areas below are given relative to it.
    const int cx = empty.width() / 2;
    // The logo and the selected country's name are drawn where the view puts them.
    EXPECT_TRUE(HasInk(empty, QRect(cx - 78, 72, 156, 27))) << "logo";
    EXPECT_TRUE(HasInk(empty, QRect(cx - 111, 178, 90, 20))) << "country name";
    // The blank strip shows that the ink found above is drawing and not a dark background.
    EXPECT_FALSE(HasInk(empty, QRect(cx - 78, 110, 156, 50))) << "nothing between the logo and the form";
    EXPECT_TRUE(v.m_editId.IsWindowVisible());
    EXPECT_FALSE(v.m_pBtnExistingNumber->IsWindowVisible());
    EXPECT_FALSE(v.m_pBtnOtherNumber->IsWindowVisible());
    EXPECT_FALSE(v.m_loading.IsWindowVisible());

    v.m_editId.SetWindowText(L"01012345678");
    // The focus comes first because it removes the hint and turns the masking on; the text set
    // after it is then grabbed as a masked password.
    v.m_editPassword.SetFocus();
    v.m_editPassword.SetWindowText(L"vorbel1234");
    testing_support::SaveGrab(testing_support::Grab(v.m_hWnd), "login-view-filled");

    // The choice panel draws the number from the settings, so it has to be stored before the
    // repaint.
    GetAppConfig().SetValue(L"last_login_id", L"01012345678");
    // The mode is set by hand: ShowPanel switches the controls and Invalidate has the number
    // drawn.
    v.m_nMode = CVorbelLoginView::MODE_EXISTING_NUMBER;
    v.ShowPanel(v.m_nMode);
    v.Invalidate();
    QImage choice = testing_support::Grab(v.m_hWnd);
    testing_support::SaveGrab(choice, "login-view-existing-number");
    EXPECT_TRUE(HasInk(choice, QRect(0, 149, choice.width(), 20))) << "the stored number";
    EXPECT_FALSE(v.m_editId.IsWindowVisible());
    EXPECT_TRUE(v.m_pBtnExistingNumber->IsWindowVisible());
    EXPECT_TRUE(v.m_pBtnOtherNumber->IsWindowVisible());
    // The other number: back to the form with the hint and nothing ticked.
    v.SendMessage(WM_COMMAND, IDC_LOGIN_OTHER_NUMBER, 0);
    // The command leads back to the form, and the id field shows the sample text instead of the
    // stored number.
    EXPECT_EQ(v.m_nMode, CVorbelLoginView::MODE_FORM);
    EXPECT_TRUE(v.m_editId.IsWindowVisible());
    EXPECT_EQ(f.Text(v.m_editId), GetLangConfig().GetValue(L"lang.loginview.id_sample", L""));
}

TEST(LoginView, EachNoticeShowsInTheSkinnedBoxAndLeavesTheViewIdle) {
    ViewFixture f;
    CVorbelLoginView& v = f.Make();
    // Without the fixture's recorder the view shows its real box, which the answerer closes with
    // OK while noting the text.
    CVorbelLoginView::s_showNotice = nullptr;
    mainwnd_testing::BoxAnswerer answerer(IDOK, "");
    const int codes[] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
    for (int code : codes) {
        answerer.Rename("login-notice-" + std::to_string(code));
        // Disabled as during a login, so that the check below shows the notice enabling it again.
        v.m_btnLogin.EnableWindow(FALSE);
        // The same server text goes with every code; LoginNotice builds the text expected for each
        // from the two.
        v.ShowLoginError(code, L"다른 PC에서 로그인 되어 강제 로그아웃 되었습니다");
        ASSERT_FALSE(answerer.texts.empty()) << code;
        EXPECT_EQ(answerer.texts.back(),
                  mainwnd_testing::LoginNotice(code, L"다른 PC에서 로그인 되어 강제 로그아웃 되었습니다"));
        EXPECT_TRUE(v.m_btnLogin.IsWindowEnabled()) << code;
        EXPECT_FALSE(CVorbelLoginView::IsNoticeShowing()) << code;
    }
    // One box for each code: a notice shown twice or left out would change the total.
    EXPECT_EQ(answerer.texts.size(), std::size(codes));
}

TEST(LoginView, TheFieldsKeepTheirEditingKeysAndTheIdTakesOnlyDigits) {
    FrameFixture f;
    CVorbelLoginView& v = f.Login();
    // The view here belongs to the whole frame, so ViewFixture's helper for reading a field is not
    // at hand.
    const auto text = [](CEdit& edit) {
        CString value;
        edit.GetWindowText(value);
        return value;
    };
    struct Case {
        const char* clipboard;
        const wchar_t* id;
    };
    // Pasting keeps the digits and drops the rest, line breaks and the plus sign included: "+82
    // 10:1234", a line break and "5678x" become 821012345678.
    const Case cases[] = {
        {"01099998888", L"01099998888"},
        {"010-1234-5678", L"01012345678"},
        {"+82 10:1234\r\n5678x", L"821012345678"},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        v.m_editId.SetFocus();
        // Emptied each time, or the next paste would add to the previous number.
        v.m_editId.SetWindowText(L"");
        Key(v.m_editId.m_hWnd, Qt::Key_V, QString(), Qt::ControlModifier);
        EXPECT_EQ(text(v.m_editId), c.id) << c.clipboard;
    }
    // The password field pastes, but never lets its text be copied out.
    QGuiApplication::clipboard()->setText(QStringLiteral("pass:1"));
    v.m_editPassword.SetFocus();
    // Shift+Insert is the other paste key. The colon and letters stay, as the digit filter belongs
    // to the id field alone.
    Key(v.m_editPassword.m_hWnd, Qt::Key_Insert, QString(), Qt::ShiftModifier);
    EXPECT_EQ(v.GetPassword(), L"pass:1");
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The whole text is selected, because without a selection copy and cut would have nothing to
    // take and the check would pass for no reason.
    v.m_editPassword.SetSel(0, -1);
    Key(v.m_editPassword.m_hWnd, Qt::Key_C, QString(), Qt::ControlModifier);
    Key(v.m_editPassword.m_hWnd, Qt::Key_X, QString(), Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(LoginView, AnEmptyPasswordFieldShowsItsHintUntilItGetsTheFocus) {
    struct Case {
        const char* name;
        bool passwordSaved;
        bool otherNumber;
    };
    // The hint has to appear both when the view starts without a password and when a restored one
    // is thrown away by the other-number command.
    const Case cases[] = {
        {"a remembered number", false, false},
        {"another number after a remembered one", true, true},
    };
    for (const Case& c : cases) {
        ViewFixture f;
        GetAppConfig().SetValue(L"last_login_id", L"01012345678");
        GetAppConfig().SetValue(L"save_login_pwd", c.passwordSaved ? L"true" : L"false");
        if (c.passwordSaved)
            f.base.secrets.secrets[L"last_login_pwd"] = L"vorbel1234";
        CVorbelLoginView& v = f.Make();
        if (c.otherNumber) {
            // The password must really have been restored, or the second case would only repeat
            // the first.
            ASSERT_EQ(v.GetPassword(), L"vorbel1234") << c.name;
            v.SendMessage(WM_COMMAND, IDC_LOGIN_OTHER_NUMBER, 0);
        }
        // An empty hint would make the comparison after it pass with an empty field.
        EXPECT_FALSE(f.PasswordHint().IsEmpty());
        EXPECT_EQ(f.Text(v.m_editPassword), f.PasswordHint()) << c.name;
        // A password character of 0 turns masking off; otherwise the hint would show as asterisks.
        EXPECT_EQ(v.m_editPassword.GetPasswordChar(), 0) << c.name << ": the hint is in plain letters";
        // Getting the focus has to do both things: empty the field, so that the hint is not taken
        // as typed text, and mask what follows.
        v.m_editPassword.SetFocus();
        EXPECT_EQ(f.Text(v.m_editPassword), L"") << c.name;
        EXPECT_EQ(v.m_editPassword.GetPasswordChar(), L'*') << c.name;
    }
}

}  // namespace
