// The sticker preview strip: a picture set and cleared with its key, what it paints, its cancel button kept in the
// top-right corner and the cancel it posts to the chat window.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "stickers/StickerInputWnd.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"

namespace {

using namespace control_testing;
using testing_support::Pump;
using testing_support::WaitFor;

constexpr int kStripSize = 58;

class StickerInputWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object is shared by the whole test program, so the folder set here is
        // put back in TearDown.
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        m_wide = Picture("wide.png", 40, 20, 0xFFD02020);
        m_square = Picture("square.png", 30, 30, 0xFF2040E0);
        m_broken = (m_home.Root() / "broken.png").wstring();
        // The file exists but cannot be decoded, a different failure from the missing path that
        // another test uses.
        std::ofstream(m_home.Root() / "broken.png") << "not a picture";
        ASSERT_TRUE(m_board.CreateBoard(200, 120));
        // Created with an empty rectangle and sized afterwards, so the cancel button has to follow
        // the strip's size and cannot be placed once at creation.
        ASSERT_TRUE(m_strip.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), &m_board, 0));
        m_strip.MoveWindow(2, 40, kStripSize, kStripSize);
        m_strip.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        // The strip is a child window and is destroyed together with the board.
        m_board.DestroyWindow();
        theApp.m_strSkinFolder = m_savedSkin;
    }

    std::wstring Picture(const char* name, int width, int height, QRgb color) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        const std::filesystem::path path = m_home.Root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.wstring();
    }
    // GetWindowRect gives screen coordinates, converted here so that the result does not depend on
    // where the board stands.
    CRect ButtonRect() {
        CRect r;
        m_strip.m_btnCancel.GetWindowRect(&r);
        m_strip.ScreenToClient(&r);
        return r;
    }

    TempHome m_home;
    CString m_savedSkin;
    std::wstring m_wide, m_square, m_broken;
    BoardWnd m_board;
    CStickerInputWnd m_strip;
};

// The steps run on one strip and build on each other. An empty path drops the key but keeps the
// picture in memory, while a file that fails to load drops both. The shown path changes only when
// a picture loads, so after the two failures it still names the square one.
TEST_F(StickerInputWndTest, APictureSetOrClearedCarriesTheKeyAndTheFlag) {
    const std::wstring missing = (m_home.Root() / "missing.png").wstring();
    struct Step {
        const char* name;
        std::wstring path;
        bool result;
        bool keyKept;          // the key set before the step survives it
        bool pictureInMemory;  // a preview picture is held
        std::wstring shown;    // the picture a click would play
    };
    const Step steps[] = {
        {"a picture", m_wide, true, true, true, m_wide},
        {"cancelled: the old picture stays in memory", L"", false, false, true, m_wide},
        {"another picture", m_square, true, true, true, m_square},
        {"a missing file", missing, false, false, false, m_square},
        {"a file that is no picture", m_broken, false, false, false, m_square},
        {"the picture again", m_wide, true, true, true, m_wide},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Set before the picture in each round, so that a failing step has a key to drop.
        m_strip.SetStickerKey(L"(스티커_색색괴물)01:monster_01.png");
        EXPECT_EQ(m_strip.SetStickerImage(s.path), s.result);
        EXPECT_EQ(m_strip.HasSticker(), s.result);
        EXPECT_EQ(m_strip.GetStickerKey(), s.keyKept ? L"(스티커_색색괴물)01:monster_01.png" : L"");
        EXPECT_EQ(m_strip.m_pPreviewImage != nullptr, s.pictureInMemory);
        EXPECT_EQ(m_strip.GetStickerImagePath(), s.path) << "the requested path, loaded or not";
        EXPECT_EQ(m_strip.GetShownImagePath(), s.shown);
    }
    // The key can also be emptied on its own, without touching the picture.
    m_strip.SetStickerKey(L"");
    EXPECT_EQ(m_strip.GetStickerKey(), L"");
}

TEST_F(StickerInputWndTest, PaintsThePictureStretchedOverWhite) {
    ASSERT_TRUE(m_strip.SetStickerImage(m_wide));
    // The 40 x 20 picture fills the square strip, corners included (the cancel button sits top right).
    for (const POINT p : {POINT{1, 1}, POINT{1, 56}, POINT{56, 56}, POINT{29, 29}, POINT{40, 2}})
        EXPECT_EQ(PixelAt(m_strip.m_hWnd, p.x, p.y), 0xD02020u) << p.x << "," << p.y;
    // The cancel button's corners show the picture under it, not the white of the empty strip.
    EXPECT_TRUE(WaitFor([&] { return PixelAt(m_strip.m_hWnd, kStripSize - 12, 0) == 0xD02020u; }, 3000));
    testing_support::SaveGrab(testing_support::Grab(m_board.m_hWnd), "sticker-preview");

    EXPECT_FALSE(m_strip.SetStickerImage(m_broken));
    m_strip.Invalidate();
    // The earlier picture must be gone from the screen as well, although the strip showed it a
    // moment ago.
    for (const POINT p : {POINT{1, 1}, POINT{29, 29}})
        EXPECT_EQ(PixelAt(m_strip.m_hWnd, p.x, p.y), 0xFFFFFFu) << "no picture: white";
}

TEST_F(StickerInputWndTest, TheCancelButtonStaysTopRightAndPostsCancel) {
    EXPECT_EQ(m_strip.m_btnCancel.GetDlgCtrlID(), 1000);
    // A square of 12 in the corner: 58 - 12 = 46 on the left. At a width of 90 the same rule gives
    // 78, and the strip's height plays no part.
    EXPECT_EQ(ButtonRect(), CRect(kStripSize - 12, 0, kStripSize, 12));
    m_strip.MoveWindow(2, 40, 90, 40);
    EXPECT_EQ(ButtonRect(), CRect(78, 0, 90, 12));
    m_strip.MoveWindow(2, 40, kStripSize, kStripSize);
    ASSERT_TRUE(m_strip.SetStickerImage(m_square));
    Pump();

    // The middle of the 12 x 12 button, in the button's own coordinates.
    ClickAt(m_strip.m_btnCancel.m_hWnd, 6, 6);
    ASSERT_TRUE(WaitFor([&] { return m_board.Count(UWM_STICKER_INPUT_CANCEL) == 1; }, 3000));
    const MSG cancel = m_board.Messages(UWM_STICKER_INPUT_CANCEL).front();
    EXPECT_EQ(cancel.wParam, 0u);
    EXPECT_EQ(cancel.lParam, 0);
    // A cancel only posts the message. The strip keeps its picture and key until its owner clears
    // them.
    EXPECT_TRUE(m_strip.HasSticker()) << "the chat window decides what a cancel clears";
}

TEST_F(StickerInputWndTest, AClickPlaysThePictureLastShownNotALaterFailedOne) {
    ASSERT_TRUE(m_strip.SetStickerImage(m_square));
    // The failed load changes the requested path but not the shown one, and a click must use the
    // latter.
    EXPECT_FALSE(m_strip.SetStickerImage(m_broken));
    Pump();
    // Well away from the cancel button, so the click reaches the strip itself.
    ClickAt(m_strip.m_hWnd, 20, 30);
    ASSERT_TRUE(WaitFor([&] { return m_board.Count(UWM_CHAT_PLAY_STICKER) == 1; }, 3000));
    const MSG play = m_board.Messages(UWM_CHAT_PLAY_STICKER).front();
    // The path is a heap copy that belongs to the receiver.
    std::unique_ptr<std::wstring> path(reinterpret_cast<std::wstring*>(play.wParam));
    ASSERT_TRUE(path);
    // Had the requested path been posted, this would be the broken file.
    EXPECT_EQ(*path, m_square);
    EXPECT_EQ(play.lParam, 0);
}

}  // namespace
