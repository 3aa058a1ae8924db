// The image buttons: the state image each mouse state shows, the click reported only by a posted WM_COMMAND, the
// parent's pixels behind see-through images, and the text buttons' state images stretched from small pictures.
#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <memory>

#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageButton.h"
#include "ui/ImageTextButton.h"

namespace {

using namespace control_testing;
using testing_support::Pump;
using testing_support::SaveGrab;
using testing_support::WaitFor;

constexpr UINT kButtonId = 1001;
// The four colours differ so that one sampled pixel tells which state image is on show. They are
// plain 0xRRGGBB values; Picture adds the opaque alpha byte itself.
constexpr unsigned kNormal = 0xD02020;
constexpr unsigned kPressed = 0x20B020;
constexpr unsigned kHover = 0x2040E0;
constexpr unsigned kDisabled = 0x909090;

// A solid picture whose first four columns are see-through.
Gdiplus::Bitmap* Picture(int width, int height, unsigned rgb) {
    // The caller gets a raw owning pointer. Passing it to SetImages hands it over, so a test must
    // not delete it or give the same bitmap twice.
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap);
    g.Clear(Gdiplus::Color(0xFF000000 | rgb));
    // Source-copy mode makes the fill below write alpha 0 into the pixels. With the default
    // blending a fully transparent brush would change nothing and the first four columns would
    // stay solid.
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush clear{Gdiplus::Color(0x00000000)};
    g.FillRectangle(&clear, 0, 0, 4, height);
    return bitmap;
}

class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The board comes first because it is the button's parent. A failed ASSERT here also keeps
        // the test body from running on a window that does not exist.
        ASSERT_TRUE(m_board.CreateBoard(200, 120));
        Pump();
        ASSERT_TRUE(
            m_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 50), &m_board, kButtonId));
        // The pictures go in as normal, pressed, hover, disabled. They are 40 x 20 while the
        // button was created 80 x 40, so its final size shows whether it followed the normal
        // image.
        ASSERT_TRUE(m_button.SetImages(Picture(40, 20, kNormal), Picture(40, 20, kPressed), Picture(40, 20, kHover),
                                       Picture(40, 20, kDisabled), 1, 1));
    }
    // Destroying the board also destroys its child button window, while both C++ objects are still
    // alive to receive the closing messages.
    void TearDown() override { m_board.DestroyWindow(); }

    // The middle of the 40 x 20 image, well to the right of the four see-through columns, so it
    // reads the state's solid colour.
    unsigned Centre() { return PixelAt(m_button, 20, 10); }
    // Counts the commands the board has recorded so far and checks that each one carries the
    // button's id, BN_CLICKED and the button's handle. Nothing is cleared between calls, so the
    // result is a running total.
    int Clicks() {
        int n = 0;
        for (const MSG& m : m_board.Messages(WM_COMMAND)) {
            EXPECT_EQ(m.wParam, MAKEWPARAM(kButtonId, BN_CLICKED));
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(m_button.m_hWnd));
            ++n;
        }
        return n;
    }

    BoardWnd m_board;
    CImageButton m_button;
};

TEST_F(ImageButtonTest, EachMouseStateShowsItsImageAndOnlyAPostedCommandReportsTheClick) {
    CRect window;
    m_button.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 40) << "resized to the normal image";
    EXPECT_EQ(window.Height(), 20);

    struct Step {
        const char* name;
        std::function<void()> action;
        unsigned colour;
        int clicks;  // WM_COMMAND the board has received once the queue is empty
    };
    const HWND button = m_button.m_hWnd;
    // The steps share one button and run in order, each starting from the state the one before it
    // left. The totals carry over too: 1 after the first release, still 1 after the drag away, 3
    // after the double click. Disabling comes last because nothing enables the button again.
    const Step steps[] = {
        {"at rest", [] {}, kNormal, 0},
        {"pointer over it (hot)",
         [&] {
             MouseAt(button, QEvent::MouseMove, 20, 10);
             // Hover and leave are asked for, with a 100 ms hover time.
             TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, button, 0};
             // TME_QUERY starts no tracking; it fills the structure with the tracking now in
             // force. What is read back is therefore what the button requested when the pointer
             // moved onto it.
             ASSERT_TRUE(::TrackMouseEvent(&query));
             EXPECT_EQ(query.dwFlags & (TME_HOVER | TME_LEAVE), static_cast<DWORD>(TME_HOVER | TME_LEAVE));
             EXPECT_EQ(query.dwHoverTime, 100u);
         },
         kHover, 0},
        {"pressed", [&] { MouseAt(button, QEvent::MouseButtonPress, 20, 10); }, kPressed, 0},
        {"released over it",
         [&] {
             MouseAt(button, QEvent::MouseButtonRelease, 20, 10);
             // This runs before the queue is emptied. A sent command would already be recorded
             // here, while a posted one arrives only during the wait in the loop below, which then
             // expects 1.
             EXPECT_EQ(Clicks(), 0) << "the click is posted, never sent";
         },
         kHover, 1},
        {"pointer gone (leave)", [&] { MouseAt(m_board, QEvent::MouseMove, 150, 100); }, kNormal, 1},
        {"pressed, dragged off and released elsewhere",
         [&] {
             MouseAt(button, QEvent::MouseMove, 20, 10);
             MouseAt(button, QEvent::MouseButtonPress, 20, 10);
             // x = -30 lies left of the button, yet the event still goes to the button, as it does
             // for a window holding the mouse capture. The release out there must add no click.
             MouseAt(button, QEvent::MouseMove, -30, 10, Qt::LeftButton);
             MouseAt(button, QEvent::MouseButtonRelease, -30, 10);
             MouseAt(m_board, QEvent::MouseMove, 150, 100);
         },
         kNormal, 1},
        {"double click: two clicks",
         [&] {
             MouseAt(button, QEvent::MouseMove, 20, 10);
             MouseAt(button, QEvent::MouseButtonPress, 20, 10);
             MouseAt(button, QEvent::MouseButtonRelease, 20, 10);
             // The second press of a double click arrives as its own event type instead of a
             // normal press. The button has to treat it as a press, so that the release after it
             // makes the second click: 1 + 2 = 3.
             MouseAt(button, QEvent::MouseButtonDblClick, 20, 10);
             MouseAt(button, QEvent::MouseButtonRelease, 20, 10);
             MouseAt(m_board, QEvent::MouseMove, 150, 100);
         },
         kNormal, 3},
        {"disabled", [&] { m_button.EnableWindow(FALSE); }, kDisabled, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        // A wrong total ends the test at once, since the totals expected by the later steps build
        // on this one. The colour below is polled as well, because the repaint may come after the
        // command.
        ASSERT_TRUE(WaitFor([&] { return Clicks() == step.clicks; }));
        EXPECT_TRUE(WaitFor([&] { return Centre() == step.colour; })) << std::hex << Centre();
    }
    SaveGrab(testing_support::Grab(m_board), QStringLiteral("image-button-disabled"));
}

TEST_F(ImageButtonTest, SeeThroughPixelsShowTheParentOrTheBackColour) {
    // Column 1 is one of the four see-through columns, so this pixel shows what lies behind the
    // image.
    EXPECT_EQ(PixelAt(m_button, 1, 10), BoardRgb());
    m_button.SetBackColor(0xFF00FF00);
    EXPECT_TRUE(WaitFor([&] { return PixelAt(m_button, 1, 10) == 0x00FF00u; }));
    EXPECT_EQ(Centre(), kNormal);
}

TEST_F(ImageButtonTest, ImagesThatCannotBeUsedAreRefused) {
    TempHome home;
    // A missing normal image: nothing is kept (the given pictures are freed, as the button owns them).
    EXPECT_FALSE(m_button.SetImages(nullptr, Picture(4, 4, kPressed), nullptr, nullptr, 0, 1));
    const std::wstring missing = (home.Root() / "none.png").wstring();
    EXPECT_FALSE(m_button.LoadImages(missing.c_str(), nullptr, nullptr, nullptr));

    // A missing optional file is reported, the others are used.
    const auto normal = home.Root() / "n.png";
    // At 30 x 12 this picture differs in size from the 40 x 20 ones of SetUp. The size check below
    // is what proves it was taken over, as both normal images have the same colour.
    ui_testing::WritePng(normal, ui_testing::Filled(30, 12, 0xFF000000 | kNormal));
    EXPECT_FALSE(m_button.LoadImages(normal.wstring().c_str(), missing.c_str(), nullptr, nullptr));
    CRect window;
    m_button.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(30, 12));
    m_button.Invalidate();
    EXPECT_TRUE(WaitFor([&] { return PixelAt(m_button, 15, 6) == kNormal; }));
}

// A picture whose every pixel has its own colour, so each piece of the stretched image can be traced back.
unsigned SourceColour(int x, int y) {
    // Red encodes the column and green the row. Pixel (4, 6) gives 160 and 180, so 0xA0B464. For
    // the 6 x 8 picture the largest values are 200 and 210; a column above 6 or a row above 8
    // would spill into the next channel.
    return (static_cast<unsigned>(x * 40) << 16) | (y * 30 << 8) | 0x64;
}

TEST(ImageTextButton, StateImagesStretchThePictureWithFixedTwoPixelBorders) {
    TempHome home;
    const auto file = home.Root() / "btn.png";
    // With two-pixel borders, 6 x 8 leaves a middle of two columns (2 and 3) and four rows (2 to
    // 5).
    QImage picture(6, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, 0xFF000000 | SourceColour(x, y));
    ui_testing::WritePng(file, picture);

    const int W = 50, H = 30;
    std::unique_ptr<Gdiplus::Bitmap> image(CImageTextButton::MakeStateImage(file.wstring().c_str(), W, H));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 50u);
    ASSERT_EQ(image->GetHeight(), 30u);
    struct Probe {
        const char* piece;
        int x, y;    // in the button image
        int sx, sy;  // in the picture
    };
    // Corners are copied pixel for pixel: x = 49 comes from column 5 and y = 28 from row 6. Along
    // the top edge the two middle columns share the stretched width, so x = 12 shows column 2 and
    // x = 38 column 3. Down the centre, y = 2 shows row 2 and y = 27 row 5.
    const Probe probes[] = {
        {"top-left corner", 1, 1, 1, 1},
        {"top-right corner", W - 1, 0, 5, 0},
        {"bottom-left corner", 0, H - 1, 0, 7},
        {"bottom-right corner", W - 2, H - 2, 4, 6},
        {"top edge, first half", 12, 1, 2, 1},
        {"top edge, second half", W - 12, 0, 3, 0},
        {"bottom edge", 12, H - 1, 2, 7},
        {"centre top: the gradient's start", 25, 2, 2, 2},
        {"centre bottom: the gradient's end", 25, H - 3, 2, 5},
        {"left edge", 1, H / 2, 1, 2},
        {"right edge top", W - 2, 2, 4, 2},
        {"right edge bottom", W - 1, H - 3, 4, 5},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.piece);
        Gdiplus::Color c;
        image->GetPixel(p.x, p.y, &c);
        EXPECT_EQ(c.GetValue() & 0xFFFFFF, SourceColour(p.sx, p.sy)) << std::hex << (c.GetValue() & 0xFFFFFF);
    }
    EXPECT_EQ(CImageTextButton::MakeStateImage(L"", W, H), nullptr);
    // A picture that cannot be read leaves a see-through image, so the caption still shows.
    std::unique_ptr<Gdiplus::Bitmap> blank(
        CImageTextButton::MakeStateImage((home.Root() / "none.png").wstring().c_str(), W, H));
    // A failed read still returns a bitmap, so a non-null result does not prove that the file was
    // loaded.
    ASSERT_NE(blank, nullptr);
    Gdiplus::Color c;
    blank->GetPixel(W / 2, H / 2, &c);
    EXPECT_EQ(c.GetAlpha(), 0);
}

TEST(ImageTextButton, KeepsItsSizeAndShowsTheHoverImageWhilePressedWithoutAPressedPicture) {
    TempHome home;
    const auto normal = home.Root() / "btn_n.png";
    const auto hover = home.Root() / "btn_o.png";
    ui_testing::WritePng(normal, ui_testing::Filled(10, 10, 0xFF000000 | kNormal));
    ui_testing::WritePng(hover, ui_testing::Filled(10, 10, 0xFF000000 | kHover));
    BoardWnd board;
    ASSERT_TRUE(board.CreateBoard(200, 100));
    CImageTextButton button(L"확인", normal.wstring().c_str(), L"", hover.wstring().c_str());
    ASSERT_TRUE(
        button.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(20, 20, 98, 49), &board, IDOK));
    // The pictures are only 10 x 10. The size must stay that of the creation rectangle, 98 - 20 =
    // 78 by 49 - 20 = 29, unlike CImageButton, which shrinks or grows to its image.
    CRect window;
    button.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(78, 29));
    // The caption sits in the middle; the corners show the normal picture.
    EXPECT_TRUE(WaitFor([&] { return PixelAt(button, 2, 2) == kNormal; }));
    MouseAt(button, QEvent::MouseMove, 5, 5);
    MouseAt(button, QEvent::MouseButtonPress, 5, 5);
    EXPECT_TRUE(WaitFor([&] { return PixelAt(button, 2, 2) == kHover; }));
    SaveGrab(testing_support::Grab(board), QStringLiteral("image-text-button-pressed"));
    MouseAt(button, QEvent::MouseButtonRelease, 5, 5);
    // The command is posted, so it has to be waited for before the first message may be read.
    EXPECT_TRUE(WaitFor([&] { return board.Count(WM_COMMAND) == 1; }));
    EXPECT_EQ(board.Messages(WM_COMMAND).front().wParam, MAKEWPARAM(IDOK, BN_CLICKED));
    board.DestroyWindow();
}

}  // namespace
