// The own profile dialog: it starts with the own name and status, hands back a changed name cleaned (and an
// unchanged one as empty) and the status cleaned on every OK; the edits stop at 20 and 40 characters; a click on the
// photo runs the photo editor, whose cancel keeps the photo; the program's seam passes the results to the main view.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/VorbelDialogs.h"
#include "contacts/MyProfileDlg.h"
#include "contacts/ProfileImgEditDlg.h"
#include "core/MyInfo.h"
#include "tests/contacts/ProfileDialogFixture.h"
#include "tests/support/WindowTesting.h"
#include "ui/InforDlg.h"

using namespace contacts_testing;
using namespace testing_support;

namespace {

constexpr QRgb kPhotoColour = 0xFFC03020;

// Adds a known name, status and photo to the shared fixture. The base is built first and destroyed
// last, so the profile is set and reset while the private home still exists.
struct MyProfileFixture : ProfileDialogFixture {
    MyProfileFixture() : photo(Plain(kPhotoColour)) {
        CMyInfo* me = CMyInfo::GetInstance();
        me->SetName(L"김민준");
        me->SetStatusMessage(L"안녕하세요");
    }
    // The profile object is shared by the whole process, so it is reset to keep this name and
    // status out of the tests that follow.
    ~MyProfileFixture() { CMyInfo::GetInstance()->Reset(); }
    static std::unique_ptr<Gdiplus::Bitmap> Plain(QRgb colour) {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(100, 100, PixelFormat32bppARGB);
        Gdiplus::Graphics g(bitmap.get());
        // QRgb and the GDI+ colour value both hold alpha, red, green and blue from the top byte
        // down, so the number passes over unchanged.
        Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
        g.FillRectangle(&brush, 0, 0, 100, 100);
        return bitmap;
    }
    // Owned here; the dialogs are only handed the raw pointer.
    std::unique_ptr<Gdiplus::Bitmap> photo;
};

// The colour at the middle of the photo square, in the dialog's client coordinates.
unsigned MiddleOfPhoto(CMyProfileDlg& dlg) {
    // The middle comes from the dialog's own rectangle, so it follows a change of layout. It is
    // then shifted from client to window coordinates, because the grab includes the window's
    // frame.
    const CRect square(CMyProfileDlg::kPhotoRect);
    POINT middle = square.CenterPoint();
    ::ClientToScreen(dlg.m_hWnd, &middle);
    RECT window{};
    ::GetWindowRect(dlg.m_hWnd, &window);
    return RgbAt(Grab(dlg.m_hWnd), middle.x - window.left, middle.y - window.top);
}

CString TextOf(CEdit& edit) {
    CString text;
    edit.GetWindowText(text);
    return text;
}

}  // namespace

TEST(MyProfileDlg, ReturnsAChangedNameAndTheStatusCleanedAndAnUnchangedNameAsEmpty) {
    struct Case {
        const wchar_t* name;
        const wchar_t* status;
        const wchar_t* nameResult;
        const wchar_t* statusResult;
    };
    // The name is compared with the stored one as typed, so only the second case is unchanged; the
    // blanks of the third clean to empty, which gives the same result. In the status a line break
    // becomes one space and outer blanks go, while the wide space U+3000 is dropped even inside
    // the text.
    const Case cases[] = {
        // The comparison comes before the cleaning: a blank added to the old name is a change.
        {L" 김민준", L"안녕하세요", L"김민준", L"안녕하세요"},
        {L"김민준", L"  회의 중\r\n3시  ", L"", L"회의 중 3시"},
        {L"   ", L"", L"", L""},
        {L"민\u3000준 ", L"점심\u3000먹는 중", L"민준", L"점심먹는 중"},
        {L"김민준 ", L"a\r\nb\r\nc", L"김민준", L"a b c"},
    };
    for (const Case& c : cases) {
        // Each case starts from the stored name again, which the comparison for an unchanged name
        // depends on.
        MyProfileFixture f;
        CMyProfileDlg dlg(f.photo.get(), &f.mainWnd);
        CString startName, startStatus;
        QTimer::singleShot(0, [&] {
            startName = TextOf(dlg.m_editName);
            startStatus = TextOf(dlg.m_editStatus);
            dlg.m_editName.SetWindowText(c.name);
            dlg.m_editStatus.SetWindowText(c.status);
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(startName, L"김민준");
        EXPECT_EQ(startStatus, L"안녕하세요");
        EXPECT_EQ(dlg.GetName(), c.nameResult) << c.name;
        EXPECT_EQ(dlg.GetStatusMessage(), c.statusResult) << c.status;
        // The photo was not clicked, so there is no new path even though the dialog ended with OK.
        EXPECT_TRUE(dlg.GetPhotoPath().IsEmpty());
    }
}

TEST(MyProfileDlg, TheEditsStopAtTwentyAndFortyCharacters) {
    MyProfileFixture f;
    CMyProfileDlg dlg(f.photo.get(), &f.mainWnd);
    QTimer::singleShot(0, [&] {
        // Five keys more than each limit are typed, 25 against 20 and 45 against 40. Real key
        // input is used because an edit control's text limit holds for typing and not for
        // SetWindowText.
        for (auto [edit, count] : {std::pair{&dlg.m_editName, 25}, std::pair{&dlg.m_editStatus, 45}}) {
            // The starting text would take up part of the limit: three characters of the name
            // leave room for only 17 typed ones.
            edit->SetWindowText(L"");
            edit->SetFocus();
            for (int i = 0; i < count; ++i)
                Key(edit->m_hWnd, Qt::Key_A, QStringLiteral("a"));
        }
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetName(), CString(std::wstring(20, L'a').c_str()));
    EXPECT_EQ(dlg.GetStatusMessage(), CString(std::wstring(40, L'a').c_str()));
}

TEST(MyProfileDlg, APhotoClickRunsTheEditorWhoseSavedPhotoIsShownAndWhoseCancelChangesNothing) {
    MyProfileFixture f;
    // Far from the first photo's colour, so the saved picture cannot be mistaken for the old one.
    constexpr QRgb kEditedColour = 0xFF3080C0;
    const std::filesystem::path chosen = f.home.Root() / "chosen.png";
    ui_testing::WritePng(chosen, ui_testing::Filled(400, 300, kEditedColour));
    CMyProfileDlg dlg(f.photo.get(), &f.mainWnd);
    f.photo.reset();  // the dialog shows its own copy
    unsigned before = 0, afterCancel = 0, afterSave = 0;
    CString pathAfterCancel;
    int editorsOpened = 0;
    QTimer::singleShot(0, [&] {
        before = MiddleOfPhoto(dlg);
        // The first editor is cancelled, the second saves the chosen picture.
        QTimer answerer;
        // The timer goes on firing while an editor is open; remembering the window handle gives
        // each editor one answer.
        HWND lastEditor = nullptr;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            CWnd* active = CWnd::FromHandlePermanent(::GetActiveWindow());
            if (auto* box = dynamic_cast<CInforDlg*>(active)) {
                // No box is expected. It is reported and closed at once, since an open modal box
                // would hang the test.
                ADD_FAILURE() << "a message box showed";
                box->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // The cast gives null while the profile dialog itself is active, so the timer does
            // nothing between the clicks.
            auto* editor = dynamic_cast<CProfileImgEditDlg*>(active);
            if (!editor || editor->m_hWnd == lastEditor)
                return;
            lastEditor = editor->m_hWnd;
            if (++editorsOpened == 1) {
                editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
            } else {
                // Hands the file straight to the editor, so no file selection has to be played
                // through.
                EXPECT_TRUE(editor->LoadPicture(chosen.wstring()));
                editor->SendMessage(WM_COMMAND, MAKEWPARAM(CProfileImgEditDlg::kSaveId, BN_CLICKED), 0);
            }
        });
        // Started before the clicks, because the editor is modal and has to be answered from
        // within its own message loop.
        answerer.start(10);
        // Five pixels to the right of the square nothing may open. An editor here would use up the
        // cancel and raise the count to 3.
        ClickClient(dlg.m_hWnd, POINT{CMyProfileDlg::kPhotoRect.right + 5, 40});
        ClickClient(dlg.m_hWnd, POINT{20, 20});
        afterCancel = MiddleOfPhoto(dlg);
        // Read before the second click, whose saved photo sets the path.
        pathAfterCancel = dlg.GetPhotoPath();
        ClickClient(dlg.m_hWnd, POINT{70, 70});
        afterSave = MiddleOfPhoto(dlg);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(editorsOpened, 2) << "only the photo square opens the editor";
    EXPECT_EQ(before, kPhotoColour & 0xFFFFFF);
    EXPECT_EQ(afterCancel, kPhotoColour & 0xFFFFFF);
    EXPECT_TRUE(pathAfterCancel.IsEmpty());
    const std::filesystem::path saved(dlg.GetPhotoPath().GetString());
    EXPECT_TRUE(std::filesystem::is_regular_file(saved)) << saved;
    // The saved photo is a JPEG: its colour comes back within a few steps.
    const QColor shown(afterSave), edited(kEditedColour);
    // With a tolerance of 6, a red of 0x30 = 48 may come back as anything from 42 to 54.
    EXPECT_NEAR(shown.red(), edited.red(), 6);
    EXPECT_NEAR(shown.green(), edited.green(), 6);
    EXPECT_NEAR(shown.blue(), edited.blue(), 6);
}

TEST(MyProfileDlg, TheProgramsSeamHandsTheResultsOnOnlyOnOk) {
    for (const int button : {IDOK, IDCANCEL}) {
        MyProfileFixture f;
        CVorbelDialogs dialogs;
        // Filled with placeholders so that OK must be seen to replace all three, the photo path
        // with an empty one because no photo was chosen.
        OwnProfileEntry entered{L"x", L"x", L"x"};
        QTimer::singleShot(0, [&] {
            // The dialog is created inside EditOwnProfile, so the test reaches it through the
            // active window.
            auto* dlg = dynamic_cast<CMyProfileDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(dlg, nullptr);
            dlg->m_editName.SetWindowText(L" 민준 ");
            dlg->m_editStatus.SetWindowText(L"바쁨");
            dlg->SendMessage(WM_COMMAND, button, 0);
        });
        const bool ok = dialogs.EditOwnProfile(&f.mainWnd, f.photo.get(), entered);
        EXPECT_EQ(ok, button == IDOK);
        if (ok) {
            EXPECT_EQ(entered.name, L"민준");
            EXPECT_EQ(entered.status, L"바쁨");
            EXPECT_TRUE(entered.photoPath.IsEmpty());
        }
    }
}
