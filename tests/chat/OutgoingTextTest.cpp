// The send command's text rules: trimming, the bracket rule of the emoticon count, the sticker body, and the file
// names of clipboard pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "chat/OutgoingText.h"
#include "core/TextConversions.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/Wnd.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

// The two ends lose spaces, tabs and line breaks alike, while the space and the break between
// words stay. Text made of nothing but spaces comes out empty.
TEST(OutgoingText, TrimmingKeepsInnerSpacesAndLineBreaks) {
    EXPECT_EQ(TrimOutgoingText(L"  안녕 하세요  "), L"안녕 하세요");
    EXPECT_EQ(TrimOutgoingText(L"\n\t 첫 줄\n둘째 줄 \n"), L"첫 줄\n둘째 줄");
    EXPECT_EQ(TrimOutgoingText(L"   "), L"");
}

// A row checks two functions together, since the count goes straight from CountOutgoingEmoticons
// into MakeStickerBody. A first "(" that comes before the first ")" gives "R", as in "(미소)"; a
// lone or reversed bracket gives "T". Empty text still yields a body, with nothing after the last
// colon.
TEST(OutgoingText, TheBracketRuleAndPicturesDecideTheStickerBodysKind) {
    struct Case {
        const wchar_t* text;
        int pictures;
        const wchar_t* body;
    };
    const Case cases[] = {
        {L"(미소)", 0, L"s1:a.png:R:(미소)"},
        {L"좋아요 (하트) 그리고 :)", 0, L"s1:a.png:R:좋아요 (하트) 그리고 :)"},
        {L"(열린 괄호만", 0, L"s1:a.png:T:(열린 괄호만"},
        {L"닫힌 괄호만)", 0, L"s1:a.png:T:닫힌 괄호만)"},
        {L") 먼저 닫고 (나중에", 0, L"s1:a.png:T:) 먼저 닫고 (나중에"},  // the first ")" comes before the first "("
        {L"그냥 글", 0, L"s1:a.png:T:그냥 글"},
        {L"그림 하나", 1, L"s1:a.png:R:그림 하나"},  // a picture counts whatever the brackets say
        {L"", 0, L"s1:a.png:T:"},
    };
    for (const Case& c : cases) {
        const int emoticons = CountOutgoingEmoticons(c.text, c.pictures);
        EXPECT_EQ(MakeStickerBody(L"s1:a.png", emoticons, c.text), c.body) << WideToUtf8(c.text);
    }
}

// A fixed time, so that the file name can be foretold. tm_year counts from 1900 and tm_mon from 0,
// so month 11 is December and the name starts with 20261213090507.
std::tm OneSecond() {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 13;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    return when;
}

TEST(OutgoingText, TwoClipboardPicturesOfOneSecondAreTwoWholeJpegFiles) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Data());
    // CreateBitmap reads 40 * 30 pixels of 32 bits from these buffers, so their size has to follow
    // the bitmap's measures.
    std::vector<unsigned> red(40 * 30, 0xFFFF0000u), blue(40 * 30, 0xFF0000FFu);
    HBITMAP first = ::CreateBitmap(40, 30, 1, 32, red.data());
    HBITMAP second = ::CreateBitmap(40, 30, 1, 32, blue.data());
    std::wstring firstPath, secondPath;
    ASSERT_TRUE(SaveClipboardPicture(first, folder, OneSecond(), &firstPath));
    ASSERT_TRUE(SaveClipboardPicture(second, folder, OneSecond(), &secondPath));
    EXPECT_EQ(firstPath, folder + L"20261213090507.jpg");
    EXPECT_NE(secondPath, firstPath);
    // How the second name differs is left open: it must keep the time stamp in front and ".jpg" at
    // the end, with anything between.
    EXPECT_EQ(secondPath.rfind(folder + L"20261213090507", 0), 0u) << WideToUtf8(secondPath);
    EXPECT_EQ(secondPath.substr(secondPath.size() - 4), L".jpg");
    // Each file holds its own picture.
    const QImage firstImage(QString::fromStdWString(firstPath)), secondImage(QString::fromStdWString(secondPath));
    ASSERT_EQ(firstImage.size(), QSize(40, 30));
    ASSERT_EQ(secondImage.size(), QSize(40, 30));
    // JPEG does not keep colours exactly, so the middle pixel is held to a threshold instead of to
    // pure red or blue.
    EXPECT_GT(qRed(firstImage.pixel(20, 15)), 200);
    EXPECT_GT(qBlue(secondImage.pixel(20, 15)), 200);

    // A folder that cannot be written is a failure with no path and no file.
    std::wstring failed = L"unchanged";
    EXPECT_FALSE(SaveClipboardPicture(first, folder + L"missing/", OneSecond(), &failed));
    // The string started as "unchanged", so being empty shows that the failed call cleared it.
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(folder + L"missing")));
    ::DeleteObject(first);
    ::DeleteObject(second);
}

TEST(OutgoingText, DroppedFilesComeInOrderWithoutFoldersOrMissingPaths) {
    TempHome home;
    const std::wstring root = TempHome::Folder(home.Data());
    // '|' is an ordinary character of a file name.
    const std::wstring a = root + L"가.txt", b = root + L"b|c.png", folder = root + L"폴더";
    std::ofstream(WideToUtf8(a)) << "a";
    std::ofstream(WideToUtf8(b)) << "b";
    std::filesystem::create_directories(WideToUtf8(folder));
    struct DropWnd : CWnd {
        std::vector<std::wstring> list;
        // The list is filled while WM_DROPFILES is being handled, so a test can read it as soon as
        // the drop has returned.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DROPFILES)
                list = DroppedFiles(reinterpret_cast<HDROP>(wParam));
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"drop", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    window.DragAcceptFiles(TRUE);
    auto q = [](const std::wstring& path) { return QString::fromStdWString(path); };
    ASSERT_TRUE(testing_support::DropFiles(window.m_hWnd, {q(a), q(folder), q(root + L"gone"), q(b)}));
    EXPECT_EQ(window.list, (std::vector<std::wstring>{a, b}));
    // The window still holds two paths from the drop before, so an empty list shows that a drop of
    // folders alone replaces the result with nothing.
    ASSERT_TRUE(testing_support::DropFiles(window.m_hWnd, {q(folder)}));
    EXPECT_TRUE(window.list.empty());
    window.DestroyWindow();
}

}  // namespace
