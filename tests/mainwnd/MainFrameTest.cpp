/*
 * Drives the main frame through its window messages and checks what a user or a second program
 * instance would see: the visible view, the login state, notices, tray and taskbar signs, and
 * clipboard handling. Most tests build a FrameFixture, bring it to a finished login with
 * LogInOffline, send a message, then compare the frame's state with records kept by the fixture,
 * such as notices and shell calls. Effects that may come later are awaited with WaitFor or Pump.
 * The skin manager, clipboard history, open-dialog list, profile and theApp outlive a single
 * fixture, so several tests empty or restore what they put there. When a test ends the frame
 * itself, the handle kept in the fixture tells whether the window is gone.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "chat/ClipboardHistory.h"
#include "core/TextConversions.h"
#include "messaging/EngineMessages.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/Profile.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "ui/GroupNameInput.h"
#include "ui/InforDlg.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

namespace {

using mainwnd_testing::BoxAnswerer;
using mainwnd_testing::FrameFixture;
using testing_support::Key;
using testing_support::Pump;
using testing_support::WaitFor;

// Turns the text of a login notice into a CString, so that the failure table can hold it beside a
// plain literal.
CString Notice(int code) {
    return mainwnd_testing::LoginNotice(code).c_str();
}

// The frame as after a friend list arrived: the main view shown and, the room list having no server to come from,
// logged in with an empty room list.
void LogInOffline(FrameFixture& f) {
    // The address has to be in place before the next message, because handling that message starts
    // the room list request that ends the login.
    CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", "1");
    // A wParam of 1 reports a loaded friend list; the failure table further down sends the same
    // message with 0 and expects a notice.
    f.frame->SendMessage(UWM_BUDDY_LIST_LOADED, 1, 8);
    // The login passes through LOGIN_STATE_MAIN_VIEW first and completes only while messages are
    // pumped. A failed ASSERT leaves just this helper, so the calling test would still run on.
    ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_COMPLETE; }));
}

// The frame as the program makes it, from its resource, owned by the fixture and standing as the main window.
CMainFrame* LoadFromResource(FrameFixture& f) {
    // The result of LoadFrame is not looked at here; callers assert on m_hWnd instead. The handle
    // is stored apart from the pointer so that a test can still ask IsWindow about it after the
    // frame has ended.
    auto* frame = new CMainFrame();
    frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
    f.frame = frame;
    f.frameHandle = frame->m_hWnd;
    theApp.m_pMainWnd = frame;
    return frame;
}

TEST(MainFrame, LoadedFromItsResourceItShowsTheLoginViewAndNeverGetsSmallerThan300By500) {
    // With false the fixture makes no frame of its own, which leaves the place free for the one
    // loaded from the resource.
    FrameFixture f(false);
    CMainFrame* frame = LoadFromResource(f);
    ASSERT_NE(frame->m_hWnd, nullptr);
    frame->SetWindowPos(nullptr, 100, 100, 300, 500, SWP_NOZORDER);
    frame->ShowWindow(SW_SHOW);
    Pump(50);
    EXPECT_EQ(frame->GetVisibleView(), &f.Login());
    CRect client, view;
    frame->GetClientRect(&client);
    f.Login().GetClientRect(&view);
    EXPECT_EQ(view.Size(), client.Size()) << "the pane fills the client area";
    EXPECT_EQ(f.Login().GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    QImage grab = testing_support::Grab(frame->m_hWnd);
    testing_support::SaveGrab(grab, "main-frame-login");
    // The login button's blue fills a good part of the form's row.
    int blue = 0;
    // Each pixel adds 0 or 1. A blue of (30, 120, 220) counts, while white (255, 255, 255) fails
    // on its red part. For a grab 300 pixels wide, 120 rows give 36000 points, so 1500 is a little
    // over four percent.
    for (int y = 200; y < 320; ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QColor c = grab.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100;
        }
    EXPECT_GT(blue, 1500) << "the login form shows in the frame";

    // The structure starts zeroed, so 300 and 500 can only come from the frame's own answer to the
    // message.
    MINMAXINFO info{};
    frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 500);
    EXPECT_EQ(f.frame->GetTrayTooltip(), L"보벨");
}

TEST(MainFrame, TheCaptionAndCornersFollowTheSkinAndReturnToTheDefaultAtLogout) {
    FrameFixture f;
    LogInOffline(f);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    // A caption point clear of the title, the opacity slider and the buttons, below the border lines.
    const QPoint caption(165, 4);
    // The skin-colour look rounds the corners less: this point is cut off only by the default look's corner.
    auto cornerKept = [&] {
        // GetWindowRgn copies into a region that must already exist, hence the empty one made
        // first. A window without a region returns ERROR and so counts as a corner that is not
        // kept.
        CRgn region;
        region.CreateRectRgn(0, 0, 0, 0);
        return f.frame->GetWindowRgn(region) != ERROR && region.PtInRegion(1, 1);
    };
    auto titleOf = [](const QImage& grab) { return grab.copy(9, 9, 120, 16); };
    // The baseline for the end of the test, taken after the login and before the skin is touched;
    // the caption pixel and the title are compared with it again after the log-out.
    const QImage before = testing_support::Grab(f.frameHandle);
    EXPECT_FALSE(cornerKept());

    // Both fields are set before RefreshSkin, which makes the frame take them up. The value has
    // the same alpha, red, green, blue order as a QImage pixel, so the caption can be compared
    // with it directly.
    skin->m_skinColor = 0xFF2050A0;
    skin->m_bUseSkinColor = true;
    f.Main().RefreshSkin();
    QImage grab = testing_support::Grab(f.frameHandle);
    testing_support::SaveGrab(grab, "main-frame-skin-colour");
    EXPECT_EQ(grab.pixel(caption), 0xFF2050A0u);
    EXPECT_TRUE(cornerKept()) << "the region follows the skin mode";
    EXPECT_TRUE(titleOf(grab) != titleOf(before)) << "the title is drawn for the skin colour";

    // A frame of an animated skin: the caption shows the skin as it is now.
    skin->m_skinColor = 0xFFA05020;
    // Only the message is sent this time, without RefreshSkin, so the change from 0xFF2050A0 to
    // 0xFFA05020 shows that the notification alone repaints the caption.
    f.Main().SendMessage(UWM_SKIN_CHANGED, 0, 0);
    EXPECT_EQ(testing_support::Grab(f.frameHandle).pixel(caption), 0xFFA05020u);

    // The test does not reset m_bUseSkinColor itself; the return to the default look has to come
    // from the log-out.
    f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    grab = testing_support::Grab(f.frameHandle);
    testing_support::SaveGrab(grab, "main-frame-after-logout");
    EXPECT_EQ(grab.pixel(caption), before.pixel(caption)) << "the default caption again";
    EXPECT_FALSE(cornerKept());
    EXPECT_TRUE(titleOf(grab) == titleOf(before)) << "the default title again";
}

TEST(MainFrame, MovingSnapsToTheScreenEdgeAndSizingDoesNot) {
    FrameFixture f;
    f.frame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    RECT work{};
    CDocking::GetWorkArea(&work, f.frameHandle);
    // Proposes a position six pixels inside the work area and returns the x the frame leaves in
    // the structure, which its handler may change in place. With a work area starting at 0, the
    // proposal is 6, a snap returns 0 and no snap returns 6. WM_SIZING goes first when a border
    // drag is imitated.
    auto proposed = [&](bool sizing) {
        if (sizing) {
            RECT r{work.left + 6, 100, work.left + 306, 600};
            f.frame->SendMessage(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&r));
        }
        WINDOWPOS pos{f.frameHandle, nullptr, work.left + 6, 100, 300, 500, 0};
        f.frame->SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        return pos.x;
    };
    EXPECT_EQ(proposed(false), work.left) << "moved within reach of the edge";
    EXPECT_EQ(proposed(true), work.left + 6) << "a border being dragged never snaps";
    // The sizing mark set by the second call must not outlast the position change that followed
    // it, otherwise moves would stop snapping after the first resize.
    EXPECT_EQ(proposed(false), work.left) << "the next move snaps again";
}

TEST(MainFrame, APersonSizesTheWindowFromItsSidesBottomAndCorners) {
    FrameFixture f(false);
    CMainFrame* frame = LoadFromResource(f);
    ASSERT_NE(frame->m_hWnd, nullptr);
    frame->ShowWindow(SW_SHOW);
    const int w = 300, h = 500;
    struct Case {
        const char* where;
        POINT from;  // in the window, at (100, 100) and 300 x 500
        SIZE drag;
        CRect after;
    };
    // For the left side, the press lands at screen point (102, 350) and the release at (62, 350).
    // The left edge goes from 100 to 60 while the right edge stays at 400. A corner moves two
    // edges: dragging by (40, 30) turns right 400 into 440 and bottom 600 into 630.
    const Case cases[] = {
        {"left side, over the view", {2, 250}, {-40, 0}, CRect(60, 100, 400, 600)},
        {"right side, over the view", {w - 3, 250}, {40, 0}, CRect(100, 100, 440, 600)},
        {"bottom border, its upper half", {150, h - 8}, {0, 30}, CRect(100, 100, 400, 630)},
        {"bottom-right, at the rounded corner", {w - 5, h - 5}, {40, 30}, CRect(100, 100, 440, 630)},
        {"bottom-right, along the bottom", {w - 14, h - 7}, {40, 30}, CRect(100, 100, 440, 630)},
        {"top-left", {4, 4}, {-40, -30}, CRect(60, 70, 400, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Puts the window back to the same rectangle, since the expected results are absolute and
        // the previous case has left it resized.
        frame->SetWindowPos(nullptr, 100, 100, w, h, SWP_NOZORDER);
        Pump(20);
        const POINT start{100 + c.from.x, 100 + c.from.y};
        const POINT end{start.x + c.drag.cx, start.y + c.drag.cy};
        testing_support::Mouse(frame->m_hWnd, QEvent::MouseMove, start, Qt::NoButton);
        testing_support::Mouse(frame->m_hWnd, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Qt gives a move no causing button, only the buttons held down, so the left button
        // appears in the last argument alone. The release is the reverse: it is caused by the left
        // button and leaves none held.
        testing_support::Mouse(frame->m_hWnd, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        testing_support::Mouse(frame->m_hWnd, QEvent::MouseButtonRelease, end, Qt::LeftButton);
        Pump(20);
        CRect after;
        frame->GetWindowRect(&after);
        EXPECT_EQ(after, c.after);
    }
}

TEST(MainFrame, ClosingHidesToTheTrayAndOpenBringsItBack) {
    FrameFixture f;
    LogInOffline(f);
    f.frame->SendMessage(WM_CLOSE, 0, 0);
    Pump(20);
    // The handle is asked rather than the frame object, which could no longer be used if closing
    // had destroyed it.
    ASSERT_TRUE(::IsWindow(f.frameHandle)) << "closing never destroys the frame";
    EXPECT_FALSE(f.frame->IsWindowVisible());
    EXPECT_EQ(f.shell.hides, 1);
    EXPECT_EQ(f.frame->GetVisibleView(), nullptr) << "no view counts as visible while the frame is hidden";
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_COMPLETE) << "the session stays";
    // A second instance without argument brings it back.
    f.frame->SendMessage(g_uVorbelCreatedMessage, UWM_FRAME_ACTIVATE, 0);
    // The window is waited for, so the test does not depend on the frame showing itself before
    // SendMessage returns.
    ASSERT_TRUE(WaitFor([&] { return f.frame->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(f.shell.restores, 1);
    EXPECT_EQ(f.frame->GetVisibleView(), &f.Main());
}

TEST(MainFrame, KeysAndCommandsReachTheVisibleViewFirst) {
    FrameFixture f;
    // Ctrl+G while the login view shows: no view handles it, nothing happens.
    f.Login().m_editId.SetFocus();
    Key(f.Login().m_editId.m_hWnd, Qt::Key_G, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.Main().m_nChatCommands, 0);
    LogInOffline(f);
    EXPECT_EQ(f.frame->GetVisibleView(), &f.Main());
    // MFC lays out the pane with the ID AFX_IDW_PANE_FIRST over the remaining client area, so the
    // ID has to move to the view being shown and the hidden login view must give it up.
    EXPECT_EQ(f.Main().GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(f.Login().GetDlgCtrlID(), 0);
    f.Main().SetFocus();
    Key(f.Main().m_hWnd, Qt::Key_G, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.Main().m_nChatCommands, 1) << "Ctrl+G reaches the main view";
    Key(f.Main().m_hWnd, Qt::Key_G);
    EXPECT_EQ(f.Main().m_nChatCommands, 1) << "G alone is no accelerator";
}

// Copy, cut, paste and undo by their keys in a focused field, each step noted as "text|clipboard".
std::vector<std::string> RunEditingKeys(HWND edit) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::vector<std::string> steps;
    // Records the field and the clipboard together, so a key that changes only one of them when it
    // should change both is noticed.
    const auto note = [&] {
        wchar_t text[64] = {};
        ::GetWindowTextW(edit, text, 64);
        steps.push_back(WideToUtf8(text) + "|" + clipboard->text().toStdString());
    };
    ::SetFocus(edit);
    ::SetWindowTextW(edit, L"");
    // Ctrl+V and Shift+Insert each paste 친구 once, so the first note reads "친구친구|친구"; a single
    // missing key would leave only one copy.
    clipboard->setText(QStringLiteral("친구"));
    Key(edit, Qt::Key_V, QString(), Qt::ControlModifier);
    Key(edit, Qt::Key_Insert, QString(), Qt::ShiftModifier);
    note();
    ::SendMessageW(edit, EM_SETSEL, 0, 1);
    // Emptied so that the 친 found afterwards must come from the cut. With the first character
    // selected, Ctrl+X leaves "구친구|친", and Ctrl+Z puts the text back without touching the
    // clipboard.
    clipboard->clear();
    Key(edit, Qt::Key_X, QString(), Qt::ControlModifier);
    note();
    Key(edit, Qt::Key_Z, QString(), Qt::ControlModifier);
    note();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Key(edit, Qt::Key_C, QString(), Qt::ControlModifier);
    note();
    // Relies on the selection left by the copy step: everything is still selected, so Shift+Delete
    // empties the field and Alt+Backspace then has the whole text to bring back.
    Key(edit, Qt::Key_Delete, QString(), Qt::ShiftModifier);
    note();
    Key(edit, Qt::Key_Backspace, QString(), Qt::AltModifier);
    note();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // The clipboard already holds the full text from the cut, so without clearing it the last note
    // would look right even if Ctrl+Insert did nothing.
    clipboard->clear();
    Key(edit, Qt::Key_Insert, QString(), Qt::ControlModifier);
    note();
    return steps;
}

TEST(MainFrame, EditingKeysWorkInEveryFieldDespiteTheFrameAccelerators) {
    FrameFixture f;
    LogInOffline(f);
    // One entry per note in RunEditingKeys, in the same order: paste, cut, undo, copy, cut, undo,
    // copy.
    const std::vector<std::string> expected = {"친구친구|친구",     "구친구|친", "친구친구|친",
                                               "친구친구|친구친구", "|친구친구", "친구친구|친구친구",
                                               "친구친구|친구친구"};
    EXPECT_EQ(RunEditingKeys(f.Main().m_wndBuddySearch.m_edit.m_hWnd), expected) << "the friend search box";

    // The dialogs run modally; their keys come from inside their loops (and nothing runs once the test has ended).
    QObject guard;
    std::vector<std::string> inPrompt;
    CGroupNameInput prompt(f.frame);
    // Must be queued before DoModal, which does not return until the dialog ends. The edit's
    // handle is read inside the callback because the window exists only by then, and EndDialog is
    // what lets the test continue.
    QTimer::singleShot(0, &guard, [&] {
        inPrompt = RunEditingKeys(prompt.m_editName.m_hWnd);
        prompt.EndDialog(IDCANCEL);
    });
    prompt.DoModal();
    EXPECT_EQ(inPrompt, expected) << "the group-name prompt";

    // A plain dialog of the program's kind, owned by the frame.
    constexpr UINT kDialog = 0x7E01, kEdit = 0x7E02;
    platform::DialogTemplate plain;
    plain.id = kDialog;
    plain.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    plain.cx = 160;
    plain.cy = 40;
    plain.fontFace = L"굴림";
    plain.items = {{L"Edit", L"", kEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 5, 5, 150, 14}};
    // The template has to be registered before the dialog is run, as the dialog finds its layout
    // by the ID kDialog.
    platform::RegisterDialogTemplate(plain);
    CDialog dialog(kDialog, f.frame);
    std::vector<std::string> inDialog;
    QTimer::singleShot(0, &guard, [&] {
        inDialog = RunEditingKeys(::GetDlgItem(dialog.m_hWnd, kEdit));
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(inDialog, expected) << "a dialog's edit";
}

TEST(MainFrame, WithoutATrayHostTheKeyboardCommandsStillWork) {
    FrameFixture f(false);
    // Set before CreateFrame, so the frame meets the missing tray while it is being created; that
    // is why the fixture was built without a frame.
    f.shell.trayAvailable = false;
    f.CreateFrame();
    LogInOffline(f);
    f.Main().SetFocus();
    Key(f.Main().m_hWnd, Qt::Key_G, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.Main().m_nChatCommands, 1);
}

TEST(MainFrame, EveryFailureOfTheRoadEndsInItsNoticeAndStateZero) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        CString notice;
    };
    // The same message can lead to different notices. UWM_LOGIN_ANSWER with wParam 0 gives notice
    // 5 for lParam 0 but notice 7 for LOGIN_ANSWER_WEB_FAILED, and a session state of 9, which has
    // no notice of its own, falls back to the general text.
    const Case cases[] = {
        {"no such user", UWM_LOGIN_KEY_EXCHANGED, 0, 0, Notice(4)},
        {"profile reply unreadable", UWM_LOGIN_ANSWER, 0, 0, Notice(5)},
        {"profile request failed", UWM_LOGIN_ANSWER, 0, LOGIN_ANSWER_WEB_FAILED, Notice(7)},
        {"contact list unreadable", UWM_CONTACTS_LOADED, 0, 8, Notice(5)},
        {"friend list failed", UWM_BUDDY_LIST_LOADED, 0, 8, Notice(8)},
        {"connection lost while logged out", UWM_SESSION_STATE, 1, 0, Notice(1)},
        {"A line 6", UWM_SESSION_STATE, 5, 0, Notice(5)},
        {"unknown session state", UWM_SESSION_STATE, 9, 0, L"로그인하지 못했습니다.\r\n잠시 후 다시 시도해주세요."},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the notice list starts empty and exactly one entry can
        // be demanded.
        FrameFixture f;
        f.frame->SendMessage(c.message, c.wParam, c.lParam);
        Pump(20);
        ASSERT_EQ(f.notices.size(), 1u) << c.name;
        EXPECT_EQ(f.notices[0], c.notice.str()) << c.name;
        EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE) << c.name;
        EXPECT_EQ(f.frame->GetVisibleView(), &f.Login()) << c.name;
        EXPECT_EQ(f.frame->GetTaskbarProgress(), TASKBAR_PROGRESS_ERROR) << c.name;
    }
}

TEST(MainFrame, ASecondFailureWhileTheNoticeShowsOnlyLogsOut) {
    FrameFixture f;
    LogInOffline(f);
    f.onNotice = [&] {
        f.onNotice = nullptr;
        f.frame->SendMessage(UWM_SESSION_STATE, 5, 0);
    };
    // State 1 shows its notice, and state 5 arrives from within it. Only the first notice is
    // recorded, yet the main view is reset twice, once for each log-out.
    f.frame->SendMessage(UWM_SESSION_STATE, 1, 0);
    EXPECT_EQ(f.notices, std::vector<std::wstring>{Notice(1).str()})
        << "a drop after the login is a connection failure";
    EXPECT_FALSE(CVorbelLoginView::IsNoticeShowing());
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE);
    EXPECT_EQ(f.Login().m_nMode, CVorbelLoginView::MODE_EXISTING_NUMBER) << "after a completed login";
    EXPECT_EQ(f.Main().m_nResetCalls, 2);
}

TEST(MainFrame, ForcedLogoutShowsTheTextOfItsCode) {
    // The code is used directly as the index, so the empty entry at 0 only fills the place of a
    // code that is not sent.
    const wchar_t* texts[] = {
        L"",
        L"보벨(모바일)에서 PC앱 끄기를 설정해서 강제로그아웃 되었습니다",
        L"보벨(모바일)에서 PC버전 사용을 해제해서 강제로그아웃 되었습니다. PC버전 사용 설정 후 이용해주시기 바랍니다",
        L"보벨(모바일)에서 비밀번호를 변경하여 강제로그아웃 되었습니다. 비밀번호를 다시 확인해주시기 바랍니다",
        L"다른 PC에서 로그인 되어 강제 로그아웃 되었습니다",
        L"모바일에서 언인스톨을 수행하여 로그아웃 되었습니다",
        L"업데이트가 필요합니다",
    };
    for (int code = 1; code <= 6; ++code) {
        FrameFixture f;
        LogInOffline(f);
        // The wParam carries the address of the code, not the code itself. This works with a loop
        // variable because SendMessage returns only after the frame has handled the message; a
        // posted one could read it too late.
        f.frame->SendMessage(UWM_FORCED_LOGOUT, reinterpret_cast<WPARAM>(&code), 0);
        EXPECT_EQ(f.notices, std::vector<std::wstring>{texts[code]}) << code;
        EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE) << code;
        EXPECT_EQ(f.frame->GetVisibleView(), &f.Login()) << code;
    }
}

TEST(MainFrame, LogoutAsksOnlyAPersonAndOnlyWithADialogShowing) {
    const std::wstring question =
        L"보벨이 로그아웃 됩니다. 열려있는 모든 대화방이 닫힙니다.\r\n(로그아웃 시 1:1 대화방은 목록에서 사라집니다.)";
    {
        FrameFixture f;
        LogInOffline(f);
        // Set to decline: if a question did come up, the log-out would be cancelled and the wait
        // below would fail.
        BoxAnswerer answerer(IDCANCEL, "logout-confirmation");
        f.frame->SendMessage(WM_COMMAND, ID_TRAY_LOGOUT, 0);
        ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_IDLE; }));
        EXPECT_TRUE(answerer.texts.empty()) << "no skinned dialog visible: nothing to ask";
        EXPECT_EQ(f.shell.progress.back(), TASKBAR_PROGRESS_NONE);
        EXPECT_EQ(f.frame->GetTrayTooltip(), L"보벨");
    }
    for (int answer : {IDCANCEL, IDOK}) {
        FrameFixture f;
        LogInOffline(f);
        // Any open skinned dialog that shows (a chat window, say) makes the log-out ask.
        CWnd dialog;
        ASSERT_TRUE(
            dialog.CreateEx(0, AfxRegisterWndClass(0), L"chat", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
        // The log-out looks at this list for visible dialogs, so a bare window entered here by
        // hand is enough to make it ask.
        OpenDialogList().push_back(dialog.m_hWnd);
        BoxAnswerer answerer(answer, "logout-confirmation");
        // Called directly to get its result: 1 means the person declined and nothing was reset, 0
        // means the log-out was carried out.
        LRESULT cancelled = f.frame->OnLogout(LOGOUT_BY_USER, 0);
        EXPECT_EQ(answerer.texts, std::vector<std::wstring>{question}) << answer;
        if (answer == IDCANCEL) {
            EXPECT_EQ(cancelled, 1);
            EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_COMPLETE);
            EXPECT_EQ(f.frame->GetVisibleView(), &f.Main());
            EXPECT_EQ(f.Main().m_nResetCalls, 0);
        } else {
            EXPECT_EQ(cancelled, 0);
            EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE);
            EXPECT_EQ(f.frame->GetVisibleView(), &f.Login());
        }
        // A log-out that a failure causes never asks.
        if (answer == IDCANCEL) {
            // The dialog is still visible and listed, so only the missing LOGOUT_BY_USER explains
            // why no second question is recorded.
            f.frame->OnLogout(0, 0);
            EXPECT_EQ(answerer.texts.size(), 1u);
            EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE);
        }
        // The list is shared beyond this fixture, so the handle is taken out before its window is
        // destroyed.
        OpenDialogList().clear();
        dialog.DestroyWindow();
    }
}

TEST(MainFrame, AnExitWhoseQuestionADroppedConnectionClosedStillExits) {
    FrameFixture f;
    LogInOffline(f);
    CWnd dialog;  // a chat window, say, so the log-out asks
    ASSERT_TRUE(
        dialog.CreateEx(0, AfxRegisterWndClass(0), L"chat", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    OpenDialogList().push_back(dialog.m_hWnd);
    // While the question is open the connection drops; its log-out closes the question.
    bool dropped = false;
    QTimer drop;
    drop.setInterval(20);
    // The timer fires inside the question's own message loop, which is how the drop can happen
    // while the question is open.
    QObject::connect(&drop, &QTimer::timeout, [&] {
        for (HWND hwnd : OpenDialogList()) {
            // The list also holds the plain window made above; the cast gives null for it, so only
            // the real question box passes.
            auto* box = dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(hwnd));
            if (!dropped && box && box->IsWindowVisible()) {
                dropped = true;
                f.frame->SendMessage(UWM_SESSION_STATE, 1, 0);
                // Leaves the loop at once, because the log-out just triggered closes dialogs and
                // can change the list being walked.
                return;
            }
        }
    });
    drop.start();
    // Posted, not sent, so that the exit and its question run from within the WaitFor below, under
    // its time limit.
    f.frame->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(f.frameHandle); }, 5000)) << "the exit the person chose goes on";
    EXPECT_TRUE(dropped);
    // Once the window is gone the fixture must not use its frame pointer again.
    if (!::IsWindow(f.frameHandle))
        f.frame = nullptr;
    OpenDialogList().clear();
}

TEST(MainFrame, TheUpdatersQuitEndsTheProgramWithoutAQuestionWhileAPersonsExitAsks) {
    struct Case {
        WPARAM wParam;
        bool asks;
    };
    const Case cases[] = {{0, true}, {QUIT_BY_UPDATER, false}, {QUIT_BY_SYSTEM, false}};
    for (const Case& c : cases) {
        FrameFixture f;
        LogInOffline(f);
        CWnd dialog;  // a chat window, say, so a person's log-out asks
        ASSERT_TRUE(
            dialog.CreateEx(0, AfxRegisterWndClass(0), L"chat", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
        OpenDialogList().push_back(dialog.m_hWnd);
        // Declining is what a person would do to keep the program; the updater's quit must not be declinable.
        BoxAnswerer answerer(IDCANCEL, "exit-question");
        f.frame->SendMessage(UWM_FRAME_QUIT, c.wParam, 0);
        if (!c.asks)
            EXPECT_EQ(f.Main().m_nResetCalls, 1) << "logged out at once, as the exit command does";
        if (c.asks) {
            ASSERT_TRUE(WaitFor([&] { return !answerer.texts.empty(); }, 5000));
            // Gives a wrongly continued exit time to destroy the window before the check that it
            // is still there.
            Pump(50);
            EXPECT_TRUE(::IsWindow(f.frameHandle)) << "a person may decline";
        } else {
            EXPECT_TRUE(WaitFor([&] { return !::IsWindow(f.frameHandle); }, 5000)) << c.wParam;
            EXPECT_TRUE(answerer.texts.empty()) << c.wParam;
        }
        if (!::IsWindow(f.frameHandle))
            f.frame = nullptr;
        OpenDialogList().clear();
        dialog.DestroyWindow();
    }
}

TEST(MainFrame, ARoomListOfASessionThatHasEndedChangesNothing) {
    FrameFixture f;
    LogInOffline(f);
    // A failure posted before the log-out, handled after it.
    f.frame->PostMessage(UWM_ROOM_LIST_LOADED, 0, 0);
    // A message sent within the thread is handled at once and so overtakes the posted one, which
    // is reached only in Pump. Had the late failure counted, the taskbar would show the error
    // state instead of none.
    f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    Pump(50);
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE);
    EXPECT_EQ(f.frame->GetTaskbarProgress(), TASKBAR_PROGRESS_NONE);

    // The next login is in its last step when a failure of another session comes.
    f.frame->SendMessage(UWM_BUDDY_LIST_LOADED, 1, 8);
    ASSERT_EQ(f.frame->GetLoginState(), LOGIN_STATE_MAIN_VIEW);
    f.frame->SendMessage(UWM_ROOM_LIST_LOADED, 0, 4711);
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_MAIN_VIEW);
    ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_COMPLETE; })) << "its own answer counts";
}

TEST(MainFrame, SecondInstanceRequests) {
    FrameFixture f;
    LogInOffline(f);
    // The registered message carries only a code and a number, so the room's name travels through
    // the profile and must be written before the message is sent.
    platform::WriteProfileString(L"Setting", L"ROOM", L"room-demo-1");
    f.frame->SendMessage(g_uVorbelCreatedMessage, UWM_FRAME_OPEN_ROOM, 2);
    EXPECT_EQ(f.Main().m_strLastRoomOpened, L"room-demo-1");
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L""), L"room-demo-1") << "the value stays";
    f.frame->SendMessage(g_uVorbelCreatedMessage, 4711, 0);
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_COMPLETE) << "an unknown code does nothing";
    f.frame->SendMessage(g_uVorbelCreatedMessage, UWM_FRAME_LOGOUT, 2);
    ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_IDLE; }));
    f.frame->SendMessage(g_uVorbelCreatedMessage, UWM_FRAME_QUIT, 1);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(f.frameHandle); }));
    // The quit has destroyed the window, so the fixture gets no frame to clean up.
    f.frame = nullptr;
    platform::WriteProfileString(L"Setting", L"ROOM", nullptr);
}

TEST(MainFrame, TheClipboardViewerChainSeesEveryChangeAndPassesItOn) {
    FrameFixture f;
    // A later viewer joins in front of the frame and leaves again.
    struct Viewer : CWnd {
        int draws = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DRAWCLIPBOARD) {
                // Passing the message on is the viewer's duty in the chain; without it the frame,
                // which stands behind, would not hear of the change.
                ++draws;
                ::SendMessageW(next, WM_DRAWCLIPBOARD, 0, 0);
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
        HWND next = nullptr;
    } viewer;
    ASSERT_TRUE(viewer.CreateEx(0, AfxRegisterWndClass(0), L"viewer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    viewer.next = ::SetClipboardViewer(viewer.m_hWnd);
    EXPECT_EQ(viewer.next, f.frameHandle);
    // What is copied on the login screen is passed on, and not kept for whoever logs in next.
    QGuiApplication::clipboard()->setText(QStringLiteral("로그인 전"));
    // The viewer forwards with a synchronous send, so once the count is seen the frame has handled
    // the change too, and the empty history below is a real result rather than an early look.
    ASSERT_TRUE(WaitFor([&] { return viewer.draws == 1; }));
    EXPECT_TRUE(CClipboardHistory::GetInstance()->m_items.empty());
    LogInOffline(f);
    QGuiApplication::clipboard()->setText(QStringLiteral("첫째"));
    ASSERT_TRUE(WaitFor([&] { return viewer.draws == 2; }));
    ASSERT_FALSE(CClipboardHistory::GetInstance()->m_items.empty());
    EXPECT_EQ(CClipboardHistory::GetInstance()->m_items.back()->text, L"첫째");
    ::ChangeClipboardChain(viewer.m_hWnd, viewer.next);
    // With the viewer gone the frame must be told directly, so the history grows while the
    // viewer's count stays at 2.
    QGuiApplication::clipboard()->setText(QStringLiteral("둘째"));
    ASSERT_TRUE(WaitFor([&] { return CClipboardHistory::GetInstance()->m_items.back()->text == L"둘째"; }));
    EXPECT_EQ(viewer.draws, 2) << "the viewer left the chain";
    viewer.DestroyWindow();
}

TEST(MainFrame, WhatOneUserCopiedIsGoneAtLogOut) {
    FrameFixture f;
    LogInOffline(f);
    QGuiApplication::clipboard()->setText(QStringLiteral("계좌번호 1234"));
    // The text must be seen in the history first; otherwise its being empty after the log-out
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return CClipboardHistory::GetInstance()->ContainsText(L"계좌번호 1234"); }));
    f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    EXPECT_TRUE(CClipboardHistory::GetInstance()->m_items.empty());
}

TEST(MainFrame, ItsEndDeletesTheLinkThumbnailsOfTheSession) {
    FrameFixture f;
    // The folder is a field of the global application object, so it is put back at the end for the
    // tests that follow.
    const CString savedTemp = theApp.m_strTempFolder;
    const std::filesystem::path temp = f.home.Data() / "Quillfen" / "Temp";
    std::filesystem::create_directories(temp);
    theApp.m_strTempFolder = TempHome::Folder(temp).c_str();
    // The unnamed streams close at the end of their statements, so both files are complete before
    // the frame ends. They share a folder and differ in extension, which shows that only the
    // thumbnails are removed.
    std::ofstream(temp / "A1.VorbelThumb") << "x";
    std::ofstream(temp / "photo.jpg") << "x";
    theApp.m_pMainWnd = nullptr;  // the main window's end would end the program
    f.frame->DestroyWindow();
    EXPECT_FALSE(std::filesystem::exists(temp / "A1.VorbelThumb"));
    EXPECT_TRUE(std::filesystem::exists(temp / "photo.jpg"));
    theApp.m_strTempFolder = savedTemp;
}

}  // namespace
