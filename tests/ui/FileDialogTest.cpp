// The open-file dialog's crash marker (desktop chooser while the marker is empty, the built-in dialog for good
// once a run left it set) and the files it hands back; the GIF window's frames and their delays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/FileDialogAnswer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FileDialogEx.h"
#include "ui/GifImage.h"

using namespace testing_support;

namespace {

CString Marker() {
    return AfxGetApp()->GetProfileString(L"Setting", L"FileDialog", L"<none>");
}

}  // namespace

TEST(FileDialogEx, MarkerChoosesTheDialogAndIsLeftSetOnlyAfterACrash) {
    TempHome home;
    const std::filesystem::path folder = home.Root() / "pick";
    ui_testing::WriteBytes(folder / "a.txt", "a");
    ui_testing::WriteBytes(folder / "b photo.jpg", "b");
    const QString dir = QString::fromStdString(folder.string());

    // The second pass shows that an orderly close empties the marker: had it stayed "1" after the
    // first, this constructor would pick the built-in dialog.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        CFileDialogEx dialog(nullptr);
        EXPECT_TRUE(dialog.m_bVistaStyle);
        EXPECT_EQ(dialog.m_bMarkerSet, 1);
        // OFN_EXPLORER is masked out, so the check holds whether or not that bit is set.
        EXPECT_EQ(dialog.m_ofn.Flags & ~OFN_EXPLORER, 0x800205u);
        EXPECT_EQ(Marker(), L"1");
        dialog.m_ofn.lpstrInitialDir = L"";
        ui_testing::DialogAnswer answer({dir + QStringLiteral("/a.txt"), dir + QStringLiteral("/b photo.jpg")});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(answer.m_seen);
        EXPECT_FALSE(answer.m_builtIn);
        std::vector<CString> paths;
        // GetNextPathName advances pos, and a null pos ends the loop. The space in the second name
        // shows that a path is not split at blanks.
        for (POSITION pos = dialog.GetStartPosition(); pos;)
            paths.push_back(dialog.GetNextPathName(pos));
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0], CString((dir + QStringLiteral("/a.txt")).toStdWString().c_str()));
        EXPECT_EQ(paths[1], CString((dir + QStringLiteral("/b photo.jpg")).toStdWString().c_str()));
    }
    EXPECT_EQ(Marker(), L"");

    // A run that ended inside the dialog left the marker set.
    AfxGetApp()->WriteProfileString(L"Setting", L"FileDialog", L"1");
    {
        CFileDialogEx dialog(nullptr);
        EXPECT_FALSE(dialog.m_bVistaStyle);
        // This dialog did not set the marker itself, so even an orderly cancel leaves the "1" in
        // place, as checked after the block.
        EXPECT_EQ(dialog.m_bMarkerSet, 0);
        ui_testing::DialogAnswer answer({});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(answer.m_builtIn);
        EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    }
    EXPECT_EQ(Marker(), L"1");
    AfxGetApp()->WriteProfileString(L"Setting", L"FileDialog", L"");
}

TEST(FileDialogEx, ADialogWithoutAFolderOpensWhereTheLastOneChoseNeverInTheWorkingFolder) {
    TempHome home;
    const std::filesystem::path folder = home.Root() / "last";
    ui_testing::WriteBytes(folder / "c.txt", "c");
    const QString dir = QString::fromStdString(folder.string());
    {
        CFileDialogEx dialog(nullptr);
        ui_testing::DialogAnswer answer({dir + QStringLiteral("/c.txt")});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_NE(answer.m_openedIn, QDir::currentPath());
    }
    // No folder is given here, so the expected one can only come from the file picked by the
    // dialog above.
    CFileDialogEx dialog(nullptr);
    ui_testing::DialogAnswer answer({});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answer.m_openedIn, QFileInfo(dir).absoluteFilePath());
}

TEST(FileDialogEx, FiltersBecomeNamePatterns) {
    // Each label and pattern list make one entry. "*.*" turns into "*", which also matches names
    // without a dot, and the semicolons between patterns turn into spaces.
    const auto filters = CFileDialog::ParseFilter(L"All Files(*.*)|*.*|Pictures|*.png;*.jpg||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], L"All Files(*.*) (*)");
    EXPECT_EQ(filters[1], L"Pictures (*.png *.jpg)");
}

namespace {

// Returns -1 when the window, the timer id or the timer object is absent, which keeps "not armed"
// apart from an interval of 0.
int TimerInterval(HWND hwnd, UINT_PTR id) {
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    if (!rec)
        return -1;
    auto it = rec->timers.find(id);
    return it == rec->timers.end() || !it->second.timer ? -1 : it->second.timer->interval();
}

// The member order matters: gif holds a pointer to image and is declared after it, so it is
// destroyed first. The parent window is destroyed before any member goes.
struct GifWindow {
    explicit GifWindow(const std::filesystem::path& file) : image(file.wstring().c_str()) {
        parent.CreateTopLevel(CRect(50, 50, 90, 90));
        gif.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 1);
        gif.m_pImage = &image;
        // Needs m_pImage, so it comes after that assignment.
        gif.PrepareFrames();
    }
    ~GifWindow() { parent.DestroyWindow(); }
    ui_testing::RecorderWnd parent;
    Gdiplus::Image image;
    CGifImage gif;
};

}  // namespace

TEST(GifImage, StepsThroughTheFramesWithTheirOwnDelays) {
    TempHome home;
    const auto path = home.Root() / "anim.gif";
    // Frames red, green, blue with delays of 0, 10 and 5 hundredths.
    ui_testing::WriteBytes(path, ui_testing::AnimatedGif({0, 10, 5}));
    GifWindow w(path);
    ASSERT_EQ(w.gif.m_nFrameCount, 3);
    ASSERT_NE(w.gif.m_pFrameDelays, nullptr);

    w.gif.ShowCurrentFrame();
    // The first frame's delay of 0 is replaced by 50 ms; the others convert at 10 ms per
    // hundredth, so 10 gives 100 ms.
    EXPECT_EQ(TimerInterval(w.gif.m_hWnd, CGifImage::kFrameTimer), 50);
    EXPECT_EQ(RgbAt(Grab(w.gif.m_hWnd), 10, 10), 0xFF0000u);

    struct Tick {
        unsigned color;  // shown after the tick
        int interval;    // the timer armed by it
        int next;        // the frame shown by the next tick
    };
    // The first tick shows the first frame again before moving on.
    const Tick ticks[] = {{0xFF0000, 50, 1}, {0x00FF00, 100, 2}, {0x0000FF, 50, 0}, {0xFF0000, 50, 1}};
    // m_nCurrentFrame is already the following frame once a tick has drawn: the third tick paints
    // blue, arms 50 ms and wraps the index from 2 to 0.
    for (const Tick& t : ticks) {
        w.gif.SendMessage(WM_TIMER, CGifImage::kFrameTimer, 0);
        EXPECT_EQ(RgbAt(Grab(w.gif.m_hWnd), 10, 10), t.color);
        EXPECT_EQ(TimerInterval(w.gif.m_hWnd, CGifImage::kFrameTimer), t.interval);
        EXPECT_EQ(w.gif.m_nCurrentFrame, t.next);
    }
    // Other timers are not the window's business.
    w.gif.SendMessage(WM_TIMER, 7, 0);
    EXPECT_EQ(w.gif.m_nCurrentFrame, 1);
}

TEST(GifImage, APictureWithoutFrameDelaysShowsItsFirstFrameAndNeverAnimates) {
    TempHome home;
    const auto path = home.Root() / "still.png";
    ui_testing::WritePng(path, ui_testing::Filled(4, 4, 0xFF00FF00));
    GifWindow w(path);
    EXPECT_EQ(w.gif.m_pFrameDelays, nullptr);
    w.gif.ShowCurrentFrame();
    // -1 means that showing the picture armed no frame timer, so nothing would advance it.
    EXPECT_EQ(TimerInterval(w.gif.m_hWnd, CGifImage::kFrameTimer), -1);
    EXPECT_EQ(RgbAt(Grab(w.gif.m_hWnd), 10, 10), 0x00FF00u);
}
