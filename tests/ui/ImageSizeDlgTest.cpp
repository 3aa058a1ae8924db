// The skin picture placement: the frame's start over the available area, the picture's scales (its proportions
// kept), tiling of small pictures, the miniature kept inside the frame and within its drag bounds, the miniature's
// see-through rendering, and the saved PNG under the miniature by pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "core/MyInfo.h"
#include "platform/windows/WindowInternal.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageSizeDlg.h"
#include "ui/SkinAdjustWnd.h"

using namespace testing_support;
using ui_testing::RecorderWnd;

namespace {

// An available area whose dialog fits the test screen: no window is larger than the screens.
constexpr int kAvailW = 760, kAvailH = 600;

// A picture whose left half is red and right half blue.
QImage Halves(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0xFF0000FF);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, 0xFFFF0000);
    }
    return image;
}

// The opener of the dialog: like the capture overlay, it reads the saved path when the command arrives.
class OpenerWnd : public RecorderWnd {
public:
    CImageSizeDlg* dialog = nullptr;
    HWND dialogHandle = nullptr;
    CString path = L"<none>";

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && ::IsWindow(dialogHandle))
            path = dialog->GetSavedPath();
        return RecorderWnd::WindowProc(message, wParam, lParam);
    }
};

struct Placement {
    Placement(const TempHome& home, const QImage& picture) : skin(home) {
        res::RegisterProgramResources();
        CMyInfo::GetInstance()->SetUserId(L"placement-tester");
        path = home.Root() / "picture.png";
        ui_testing::WritePng(path, picture);
        owner.CreateTopLevel(CRect(0, 0, 10, 10));
        dialog = new CImageSizeDlg(path.wstring().c_str(), kAvailW, kAvailH, &owner);
        EXPECT_TRUE(dialog->Create(IDD_IMAGE_SIZE, nullptr));
        hwnd = dialog->GetSafeHwnd();
        preview = dialog->m_pPreview->GetSafeHwnd();
        owner.dialog = dialog;
        owner.dialogHandle = hwnd;
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
        Pump();
    }
    ~Placement() {
        if (::IsWindow(hwnd))
            dialog->DestroyWindow();  // deletes the dialog
        owner.DestroyWindow();
        CMyInfo::GetInstance()->Reset();
    }
    HWND handle() const { return hwnd; }
    // True once the command reached the opener and the dialog and its miniature are gone.
    bool Closed(int command) {
        return WaitFor([&] {
            const MSG* last = owner.Last(WM_COMMAND);
            return last && last->wParam == static_cast<WPARAM>(command) && !::IsWindow(hwnd) && !::IsWindow(preview);
        });
    }
    CRect Rect(CWnd* w) const {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    ui_testing::TestSkin skin;
    std::filesystem::path path;
    OpenerWnd owner;
    CImageSizeDlg* dialog = nullptr;
    HWND hwnd = nullptr;
    HWND preview = nullptr;
};

}  // namespace

TEST(ImageSizeDlg, StartsOverTheAvailableAreaAndScalesThePictureWithItsProportions) {
    // The area for an available height of 600: H0 = 540, W0 = 720.
    struct Case {
        int w, h;
        int tile;
        float sw, sh;  // the picture's size in the starting area
    };
    const Case cases[] = {
        {400, 300, 0, 400, 300},   // smaller than the area: its natural size
        {80, 500, 1, 80, 500},     // narrow: tiled
        {1440, 540, 0, 720, 270},  // wider than the area
        {500, 1080, 0, 250, 540},  // higher than the area
        {750, 1500, 0, 270, 540},  // wider and much higher: fitted by its height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TempHome home;
        Placement p(home, Halves(c.w, c.h));
        EXPECT_EQ(p.Rect(p.dialog), CRect(20, 10, 800, 560));
        EXPECT_EQ(p.dialog->m_bTile, c.tile);
        EXPECT_NEAR(720 * p.dialog->m_fWidthScale, c.sw, 0.5);
        EXPECT_NEAR(540 * p.dialog->m_fHeightScale, c.sh, 0.5);
        // The miniature starts on the picture's top-left corner.
        EXPECT_EQ(p.Rect(p.dialog->m_pPreview).TopLeft(), CPoint(75, 15));
    }
}

TEST(ImageSizeDlg, KeepsTheMiniatureInsideTheFrameAndWithinItsDragBounds) {
    TempHome home;
    Placement p(home, Halves(400, 300));
    CSkinAdjustWnd* preview = p.dialog->m_pPreview;

    // A frame made smaller than the miniature's place pushes it back inside.
    preview->SetWindowPos(nullptr, 280 + 400, 10 + 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    p.dialog->SetWindowPos(nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    CRect D = p.Rect(p.dialog), P = p.Rect(preview);
    EXPECT_EQ(P.right, D.right - 5);
    EXPECT_EQ(P.bottom, D.bottom - 5);

    // Dragged by its drag area, the frame moves and takes along a miniature it would leave behind.
    p.dialog->SetWindowPos(nullptr, 280, 10, 1420, 1030, SWP_NOZORDER);
    preview->SetWindowPos(nullptr, 335, 15, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const CRect before = p.Rect(p.dialog);
    POINT grip{before.left + 700, before.top + 600};
    Mouse(p.handle(), QEvent::MouseButtonPress, grip);
    grip.x += 400;
    Mouse(p.handle(), QEvent::MouseMove, grip, Qt::NoButton, Qt::LeftButton);
    Mouse(p.handle(), QEvent::MouseButtonRelease, grip);
    D = p.Rect(p.dialog);
    EXPECT_EQ(D.left, before.left + 400);
    EXPECT_EQ(p.Rect(preview).left, D.left + 55);

    // The miniature itself cannot be dragged closer than 55 pixels to the frame's left edge; the pointer's
    // movement counts from where it was last, moved or not.
    preview->SetWindowPos(nullptr, D.left + 100, D.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    POINT at{D.left + 150, D.top + 150};
    Mouse(preview->m_hWnd, QEvent::MouseButtonPress, at);
    struct Step {
        int dx;
        int wantLeft;
    };
    for (const Step& s : {Step{-40, D.left + 60}, Step{-6, D.left + 60}, Step{30, D.left + 90}}) {
        at.x += s.dx;
        Mouse(preview->m_hWnd, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(p.Rect(preview).left, s.wantLeft);
    }
    Mouse(preview->m_hWnd, QEvent::MouseButtonRelease, at);
    EXPECT_FALSE(preview->m_bDragging);
}

TEST(ImageSizeDlg, MiniatureIsRenderedSeeThroughWithTheCaptionButtons) {
    TempHome home;
    Placement p(home, Halves(400, 300));
    platform::detail::WindowRecord* rec = platform::detail::FindLive(p.dialog->m_pPreview->m_hWnd);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->perPixelAlpha);
    const QImage& surface = rec->surface;
    const int H = ui_testing::kCellHeight;
    // The close button's first cell, right-aligned in the caption.
    EXPECT_EQ(surface.pixel(300 - H - 5 + 3, 7 + 3) | 0, ui_testing::kCloseCells[0]);
    // The backdrop is nearly transparent; the search box is opaque white.
    EXPECT_LE(qAlpha(surface.pixel(150, 25)), 2);
    EXPECT_EQ(surface.pixel(100, 152), 0xFFFFFFFFu);
    SaveGrab(surface.copy(), QStringLiteral("skin-preview-overlay"));
}

TEST(ImageSizeDlg, ApplySavesThePictureUnderTheMiniatureAndReportsIt) {
    TempHome home;
    Placement p(home, Halves(400, 300));
    ClickClient(p.handle(), POINT{25, 95});  // "적용"
    EXPECT_FALSE(::IsWindowVisible(p.handle()));
    EXPECT_FALSE(::IsWindowVisible(p.preview));
    ASSERT_TRUE(p.Closed(IDOK));
    EXPECT_EQ(p.owner.Count(WM_COMMAND), 1);

    const CString saved = p.owner.path;
    ASSERT_FALSE(saved.IsEmpty());
    EXPECT_EQ(saved.Left(CMyInfo::GetInstance()->GetUserFolder(L"temp").GetLength()),
              CMyInfo::GetInstance()->GetUserFolder(L"temp"));
    QImage image(QString::fromStdWString(saved.GetString()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(RgbAt(image, 100, 100), 0xFF0000u);
    EXPECT_EQ(RgbAt(image, 300, 100), 0x0000FFu);
    // The right and bottom edges fade into the average colour (half red, half blue).
    const unsigned faded = RgbAt(image, 398, 150);
    EXPECT_NEAR(int(faded >> 16), 127, 12);
    EXPECT_NEAR(int(faded & 0xFF), 127, 12);
}

TEST(ImageSizeDlg, SavedPicturesHaveTheirLimits) {
    TempHome home;
    // A small picture: at least 200 x 200 once, tiled over the frame's picture area.
    {
        Placement p(home, Halves(120, 90));
        p.dialog->m_bTile = 0;
        ClickClient(p.handle(), POINT{25, 95});
        ASSERT_TRUE(p.Closed(IDOK));
        QImage once(QString::fromStdWString(p.owner.path.GetString()));
        EXPECT_EQ(once.size(), QSize(200, 200));
    }
    Placement p(home, Halves(120, 90));
    ClickClient(p.handle(), POINT{25, 20});  // "타일"
    EXPECT_EQ(p.dialog->m_bTile, 1);
    ClickClient(p.handle(), POINT{25, 95});
    ASSERT_TRUE(p.Closed(IDOK));
    QImage tiled(QString::fromStdWString(p.owner.path.GetString()));
    EXPECT_EQ(tiled.size(), QSize(720, 540));
    // Tiles repeat every 120 x 90 pixels from the picture area's corner.
    EXPECT_EQ(RgbAt(tiled, 10, 10), 0xFF0000u);
    EXPECT_EQ(RgbAt(tiled, 70, 10), 0x0000FFu);
    EXPECT_EQ(RgbAt(tiled, 130, 100), 0xFF0000u);
}

TEST(ImageSizeDlg, CancelAndEscapeCloseTheDialogAndItsMiniature) {
    TempHome home;
    const std::function<void(Placement&)> ways[] = {
        [](Placement& p) { ClickClient(p.handle(), POINT{25, 130}); },  // "취소"
        [](Placement& p) { Key(p.handle(), Qt::Key_Escape, QStringLiteral("\x1b")); },
    };
    for (const auto& cancel : ways) {
        Placement p(home, Halves(400, 300));
        ASSERT_TRUE(::IsWindowVisible(p.preview));
        cancel(p);
        ASSERT_TRUE(p.Closed(IDCANCEL));
        EXPECT_EQ(p.owner.Count(WM_COMMAND), 1);
        EXPECT_TRUE(p.owner.path.IsEmpty());
    }
}
