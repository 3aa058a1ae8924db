// The webcam dialog: taking a photo counts down 3, 2, 1 with both buttons gone, then shows the still picture, saved
// as a bitmap file in the Temp folder, to use or take again; without a usable device either button closes it; a
// grab that yields no picture is no photo.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include "contacts/CamDlg.h"
#include "tests/contacts/ProfileDialogFixture.h"
#include "tests/support/WindowTesting.h"
#include "ui/InforDlg.h"

using namespace contacts_testing;
using namespace testing_support;

namespace {

// The alpha byte is set for the camera's picture, while the colours read back from a window grab
// come without it, so the comparisons mask this with 0xFFFFFF.
constexpr uint32_t kCameraColour = 0xFF20C040;

// A snapshot of the two buttons, so that several moments of one dialog run can be compared after
// it has ended. shown is true only while both are visible.
struct Buttons {
    CString take;
    CString close;
    bool shown = false;
};

Buttons ButtonsOf(CCamDlg& dlg) {
    Buttons b;
    dlg.GetDlgItem(IDOK)->GetWindowText(b.take);
    dlg.GetDlgItem(IDC_CAM_CLOSE)->GetWindowText(b.close);
    b.shown = dlg.GetDlgItem(IDOK)->IsWindowVisible() && dlg.GetDlgItem(IDC_CAM_CLOSE)->IsWindowVisible();
    return b;
}

// The capture window is looked up afresh on each call, and a missing window counts the same as a
// hidden one.
bool HasPreview(CCamDlg& dlg) {
    HWND capture = ::GetDlgItem(dlg.m_hWnd, IDC_CAM_CAPTURE);
    return capture && ::IsWindowVisible(capture);
}

// The colour at a point of the dialog's client area.
unsigned ColourAt(CCamDlg& dlg, POINT point) {
    ::ClientToScreen(dlg.m_hWnd, &point);
    // The grabbed picture starts at the window's outer corner, not at the client area. The client
    // point therefore goes to screen coordinates and the corner is taken off: with a client area 4
    // right of and 30 below that corner, (310, 235) would be read at (314, 265).
    RECT window{};
    ::GetWindowRect(dlg.m_hWnd, &window);
    return RgbAt(Grab(dlg.m_hWnd), point.x - window.left, point.y - window.top);
}

// A fixed client point that depends on the dialog's layout: it must lie inside the picture area,
// clear of any text drawn there.
unsigned MiddleOfPicture(CCamDlg& dlg) {
    return ColourAt(dlg, POINT{310, 235});
}

// Sends the timer message directly, so a countdown step needs no waiting. SendMessage returns
// after the handler has run, which lets the caller check the new state on its next line.
void Tick(CCamDlg& dlg) {
    dlg.SendMessage(WM_TIMER, 0, 0);
}

}  // namespace

TEST(CamDlg, CountsDownGrabsTheFrameAndUsesItOrTakesAnother) {
    ProfileDialogFixture f;
    // The devices have to be in place before the dialog runs; the fixture's destructor resets
    // them.
    platform::SetFakeCaptureDevices({PlainCamera(kCameraColour)});
    CCamDlg dlg(0, &f.mainWnd);
    std::vector<Buttons> seen;
    bool previewAtStart = false, previewWhileCounting = false, previewAfterGrab = true, previewAgain = false;
    CString firstPath;
    unsigned stillColour = 0;
    // DoModal blocks until the dialog ends, so the steps are queued first and run inside its
    // message loop, when the window and its controls exist.
    QTimer::singleShot(0, [&] {
        previewAtStart = HasPreview(dlg);
        seen.push_back(ButtonsOf(dlg));
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        seen.push_back(ButtonsOf(dlg));
        // Neither button (nor Enter) does anything while the countdown runs.
        dlg.SendMessage(WM_COMMAND, IDC_CAM_CLOSE, 0);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        // The two commands before this must leave the count untouched: if either one restarted or
        // ended it, the third tick would not be the one that takes the photo.
        Tick(dlg);
        Tick(dlg);
        previewWhileCounting = HasPreview(dlg);
        EXPECT_TRUE(dlg.GetFilePath().IsEmpty());
        Tick(dlg);
        seen.push_back(ButtonsOf(dlg));
        previewAfterGrab = HasPreview(dlg);
        // Read before the retake, because afterwards GetFilePath gives the second photo's path and
        // the first file could no longer be checked.
        firstPath = dlg.GetFilePath();
        stillColour = MiddleOfPicture(dlg);

        // Take again: the live picture is back with the first texts; then a second photo is used.
        dlg.SendMessage(WM_COMMAND, IDC_CAM_CLOSE, 0);
        seen.push_back(ButtonsOf(dlg));
        previewAgain = HasPreview(dlg);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        // The second countdown needs its full three ticks again; the OK after it then uses the
        // photo and ends the dialog.
        for (int i = 0; i < 3; ++i)
            Tick(dlg);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);

    // Stops the test on a wrong count, since the loop below uses the same index for both vectors.
    ASSERT_EQ(seen.size(), 4u);
    // In order: at the start, during the countdown, after the grab, and after going back to the
    // live picture. The texts stay the same while the buttons are hidden.
    const std::vector<std::tuple<CString, CString, bool>> expected = {{L"사진 찍기", L"닫기", true},
                                                                      {L"사진 찍기", L"닫기", false},
                                                                      {L"사용", L"취소", true},
                                                                      {L"사진 찍기", L"닫기", true}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].take, std::get<0>(expected[i])) << i;
        EXPECT_EQ(seen[i].close, std::get<1>(expected[i])) << i;
        EXPECT_EQ(seen[i].shown, std::get<2>(expected[i])) << i;
    }
    EXPECT_TRUE(previewAtStart);
    EXPECT_NE(dlg.m_skinFrame.m_pTitleBitmap, nullptr) << "the caption is drawn";
    EXPECT_TRUE(previewWhileCounting);
    EXPECT_FALSE(previewAfterGrab) << "the still picture replaces the live one";
    EXPECT_TRUE(previewAgain);
    EXPECT_EQ(stillColour, kCameraColour & 0xFFFFFF);

    const CString path = dlg.GetFilePath();
    EXPECT_NE(path, firstPath) << "every grab gets a new file";
    EXPECT_FALSE(std::filesystem::exists(firstPath.GetString())) << "the declined take is deleted";
    const std::filesystem::path file(path.GetString());
    EXPECT_EQ(file.parent_path(), f.TempFolder());
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(file.filename().string().rfind("cap", 0), 0u) << file;
    QFile saved(QString::fromStdWString(path.GetString()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(2), QByteArray("BM")) << "a device-independent bitmap";
    const QImage picture(QString::fromStdWString(path.GetString()), "BMP");
    // 64 x 48 is PlainCamera's default size. An unreadable file would give an empty image, so the
    // test stops here before asking for a pixel.
    ASSERT_EQ(picture.size(), QSize(64, 48));
    EXPECT_EQ(picture.pixel(10, 10) & 0xFFFFFF, kCameraColour & 0xFFFFFF);
}

TEST(CamDlg, WithoutAUsableDeviceEitherButtonCloses) {
    // driver is the index of the camera the dialog is asked to open, and button is the command
    // that should close it.
    struct Case {
        const char* what;
        std::vector<platform::FakeCaptureDevice> devices;
        int driver;
        int button;
    };
    // This camera is listed among the devices but refuses to open, unlike the cases with an empty
    // list.
    platform::FakeCaptureDevice held = PlainCamera(kCameraColour);
    held.opens = false;
    const Case cases[] = {
        {"no camera, take", {}, 0, IDOK},
        {"no camera, close", {}, 0, IDC_CAM_CLOSE},
        {"camera held by another program, take", {held}, 0, IDOK},
        {"second camera asked for, close", {PlainCamera(kCameraColour)}, 1, IDC_CAM_CLOSE},
    };
    for (const Case& c : cases) {
        // A new fixture for each case gives an empty Temp folder, so the file check at the end
        // sees only what this case left behind.
        ProfileDialogFixture f;
        platform::SetFakeCaptureDevices(c.devices);
        CCamDlg dlg(c.driver, &f.mainWnd);
        bool preview = true;
        unsigned middle = 0, edge = 0;
        Buttons buttons;
        QTimer::singleShot(0, [&] {
            preview = HasPreview(dlg);
            buttons = ButtonsOf(dlg);
            middle = MiddleOfPicture(dlg);
            edge = ColourAt(dlg, POINT{10, 235});
            dlg.SendMessage(WM_COMMAND, c.button, 0);
        });
        // Even the cases that press IDOK end with IDCANCEL, so a caller that checks for IDOK never
        // goes on to use an empty path.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.what;
        EXPECT_FALSE(preview) << c.what;
        EXPECT_EQ(buttons.take, L"사진 찍기") << c.what;
        EXPECT_EQ(buttons.close, L"닫기") << c.what;
        EXPECT_EQ(middle, 0xFFFFFFu) << c.what << ": the empty frame with its message, on white";
        EXPECT_EQ(edge, 0u) << c.what << ": the frame's black line";
        EXPECT_TRUE(dlg.GetFilePath().IsEmpty()) << c.what;
        EXPECT_TRUE(f.TempFiles().empty()) << c.what;
    }
}

TEST(CamDlg, AGrabWithoutAPictureIsToldAndLeavesNoFileAndNoOk) {
    ProfileDialogFixture f;
    // A 0 x 0 picture: the camera opens and shows its preview, but the grab has nothing to
    // deliver.
    platform::SetFakeCaptureDevices({PlainCamera(kCameraColour, 0, 0)});
    CCamDlg dlg(0, &f.mainWnd);
    bool told = false, previewAfter = false;
    Buttons after;
    QTimer::singleShot(0, [&] {
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        Tick(dlg);
        Tick(dlg);
        // The message box runs modally inside the last tick; it is answered as soon as it shows.
        QTimer::singleShot(0, [&] {
            HWND box = ::GetActiveWindow();
            // The active window must be another one than the dialog and of the message box class;
            // a null handle gives false.
            told = box && box != dlg.m_hWnd && dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(box));
            // Escape closes the box. Without it the tick that opened the box would not return and
            // the test would hang.
            Key(box, Qt::Key_Escape, QStringLiteral("\x1b"));
        });
        // The answer above had to be queued before this tick, which returns only when the box is
        // closed.
        Tick(dlg);
        after = ButtonsOf(dlg);
        previewAfter = HasPreview(dlg);
        // Take now starts another countdown instead of ending with a photo.
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(ButtonsOf(dlg).shown);
        // IDCANCEL ends the dialog even during a countdown, whereas IDC_CAM_CLOSE is ignored then,
        // as the first test shows.
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(told);
    EXPECT_TRUE(after.shown);
    EXPECT_EQ(after.take, L"사진 찍기");
    EXPECT_TRUE(previewAfter);
    EXPECT_TRUE(dlg.GetFilePath().IsEmpty());
    EXPECT_TRUE(f.TempFiles().empty());
}
