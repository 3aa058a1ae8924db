// The bubble list: pieces above bubbles (date rows, separators, headers), time texts, widths, sticking to the
// newest message with its scroll reports, scrolling by wheel, keys and thumb, selection across bubbles and its
// copy, and the clicks the parent is told of. The last test leaves a grab of a filled list under test-output/.
#include <gtest/gtest.h>

#include <functional>

#include <QClipboard>
#include <QGuiApplication>

#include "core/TextForms.h"
#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/GifBytes.h"
#include "tests/support/WindowTesting.h"
#include "ui/SkinScrollWnd.h"

using namespace bubble_testing;
using namespace testing_support;

namespace {

struct ListFixture {
    explicit ListFixture(int width = 300, int height = 200) {
        CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
        parent.CreateTopLevel(CRect(40, 40, 40 + width, 40 + height));
        EXPECT_TRUE(list.Create(CRect(0, 0, width, height), &parent));
    }
    ~ListFixture() {
        list.DestroyWindow();
        CVorbelListCtrl::ReleaseEmoticons();
        CVorbelListCtrl::ReleaseSharedCaches();
    }
    struct Bubble {
        std::wstring text;
        CString sender = L"kim";
        CString stamp = L"20140305130500";
        int side = 0;
        std::wstring sideText;
        std::wstring notice;
        int kind = 2;
        int scroll = 0;
        int position = -1;
        std::wstring face = L"dotum";
        int size = 12;
    };
    int Add(const Bubble& b) {
        const int zero = 0, color = 0, background = -1, weight = 400, two = 2, markup = 1;
        const RECT margins{9, 1, 9, 1};
        return list.AddItem(b.text, b.notice, b.sideText, L"", b.face, b.size, color, background, weight, zero, zero,
                            zero, b.kind, two, b.side, b.sender, zero, zero, markup, margins, b.position, b.stamp,
                            b.scroll);
    }
    int Add(const std::wstring& text, const CString& sender = L"kim", const CString& stamp = L"20140305130500") {
        Bubble b;
        b.text = text;
        b.sender = sender;
        b.stamp = stamp;
        return Add(b);
    }
    // Paints the list so that rows and runs take their client positions.
    void Paint() { Grab(parent.m_hWnd); }
    ListParent parent;
    CVorbelListCtrl list;
};

}  // namespace

TEST(BubbleList, PiecesAboveBubblesTimesAndWidths) {
    ListFixture f;
    // Heights of the same one-line text: the first bubble has the date row and the header row.
    f.Add(L"x");
    f.Add(L"x");                                    // same sender, same day: continues the first
    f.Add(L"x", L"lee");                            // another sender: separator and header
    f.Add(L"x", L"lee", L"20140306090000");         // the same sender on another day: only the date row
    ListFixture::Bubble noticed;
    noticed.text = L"x";
    noticed.sender = L"lee";
    noticed.stamp = L"20140306090100";
    noticed.notice = L"알림";
    f.Add(noticed);
    const int plain = f.list.GetItem(1)->height;
    EXPECT_EQ(f.list.GetItem(0)->height - plain, 27 + 24);
    EXPECT_EQ(f.list.GetItem(2)->height - plain, 16 + 24);
    EXPECT_EQ(f.list.GetItem(3)->height - plain, 27);
    EXPECT_GT(f.list.GetItem(4)->height, plain);  // the notice, without a separator
    EXPECT_EQ(f.list.ShowSenderHeader(f.list.GetItem(1)), 0);
    EXPECT_EQ(f.list.ShowSenderHeader(f.list.GetItem(2)), 1);
    // A bubble narrower than 33 pixels is widened.
    EXPECT_EQ(f.list.GetItem(1)->width, 33);
    EXPECT_EQ(CBubbleRenderer::FormatDateRow(L"20140305130500"), L"2014년 03월 05일");

    struct Stamp {
        const wchar_t* stamp;
        const wchar_t* time;
    };
    const Stamp stamps[] = {{L"20140305000500", L"AM 12:05"}, {L"20140305130500", L"PM 1:05"},
                            {L"20140305120000", L"PM 12:00"}, {L"2014030513", L""},
                            {L"20140305xx0500", L""}};
    for (const Stamp& s : stamps)
        EXPECT_EQ(CVorbelListCtrl::FormatBubbleTime(s.stamp), s.time) << CStringA(s.stamp).GetString();

    // Inserting before an index that does not exist appends; inserting before one renumbers.
    ListFixture::Bubble late;
    late.text = L"late";
    late.position = 50;
    EXPECT_EQ(f.Add(late), 5);
    ListFixture::Bubble early;
    early.text = L"early";
    early.position = 0;
    f.Add(early);
    EXPECT_EQ(f.list.GetItem(0)->MessageText(), L"early");
    EXPECT_EQ(f.list.GetItem(6)->MessageText(), L"late");
    EXPECT_EQ(f.list.FindItemIndex(f.list.GetItem(3)->serial), 3);
    // One font for one style; size 0 is a 12-pixel font.
    EXPECT_EQ(f.list.GetItem(0)->font, f.list.GetItem(1)->font);
    HFONT zero = f.list.LookupFont(L"dotum", 0, 400, 0, 0, 0);
    LOGFONTW lf{};
    ::GetObjectW(zero, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(f.list.DeleteItem(0), 1);
    EXPECT_EQ(f.list.DeleteItem(40), 0);
    EXPECT_EQ(f.list.GetCount(), 6);
    EXPECT_EQ(f.list.GetItem(5)->MessageText(), L"late");
}

TEST(BubbleList, SticksToTheNewestWhileTheUserStaysThere) {
    ListFixture f;
    f.list.SetAutoScroll(1);
    for (int i = 0; i < 3; ++i)
        f.Add(L"short");
    EXPECT_EQ(f.list.m_scrollPos, 0u);  // content fits: no bar, position 0
    EXPECT_EQ(f.list.m_scrollBarShown, 0);
    for (int i = 0; i < 12; ++i)
        f.Add(L"message " + std::to_wstring(i));
    EXPECT_EQ(f.list.m_scrollBarShown, 1);
    const unsigned bottom = f.list.m_totalHeight - 200;
    EXPECT_EQ(f.list.m_scrollPos, bottom);

    // The user scrolls up: the parent hears 1, and (as the chat window does) turns auto-scroll off.
    f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    ASSERT_FALSE(f.parent.m_scrolled.empty());
    EXPECT_EQ(f.parent.m_scrolled.back(), 1u);
    f.list.SetAutoScroll(0);
    const unsigned away = f.list.m_scrollPos;
    EXPECT_EQ(away, bottom - 50);
    f.Add(L"new while away");
    EXPECT_EQ(f.list.m_scrollPos, away);
    // Back at the bottom the parent hears 0.
    f.list.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(f.list.m_scrollPos, f.list.m_totalHeight - 200);
    EXPECT_EQ(f.parent.m_scrolled.back(), 0u);
    // A bubble added with the scroll flag goes to the bottom and reports it.
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    ListFixture::Bubble b;
    b.text = L"scrolled";
    b.scroll = 1;
    f.Add(b);
    EXPECT_EQ(f.list.m_scrollPos, f.list.m_totalHeight - 200);
    EXPECT_EQ(f.parent.m_scrolled.back(), 0u);
}

TEST(BubbleList, InAScrollHostTheLastBubbleCanBeScrolledFullyIntoView) {
    // As in a room's window: the list wrapped by the skinned scroll host, bubbles of two senders with pictures,
    // first just fitting and then just over the view height.
    ListFixture f(302, 240);
    Gdiplus::Bitmap photo(40, 40, PixelFormat32bppARGB);
    f.list.SetUserPicture(L"kim", &photo, L"김민준", 0, 0, -1, -1);
    f.list.SetUserPicture(L"lee", &photo, L"서연", 0, 0, -1, -1);
    auto* host = new CSkinScrollWnd;  // deletes itself with its window
    ASSERT_EQ(host->WrapWindow(&f.list), host);
    f.list.m_pSkinScroll = host;
    host->MoveWindow(0, 0, 302, 240);
    for (int i = 0; i < 7; ++i) {
        ListFixture::Bubble b;
        b.text = L"message " + std::to_wstring(i);
        b.sender = i % 2 ? L"lee" : L"kim";
        b.sideText = L"AM 10:37";
        f.Add(b);
        Pump();
        for (int wheel = 0; wheel < 3; ++wheel)
            f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        f.Paint();
        CRect client;
        f.list.GetClientRect(&client);
        const CBubbleItem* last = f.list.GetItem(i);
        SCOPED_TRACE(testing::Message() << i + 1 << " bubbles, content end " << last->contentTop + last->height
                                        << ", total " << f.list.m_totalHeight << ", view " << client.Height());
        EXPECT_EQ(f.list.m_viewHeight, client.Height());
        EXPECT_LE(last->rowRect.bottom + CVorbelListCtrl::s_margins.bottom, client.bottom);
        EXPECT_LE(last->pictureRect.bottom, client.bottom);
    }
}

TEST(BubbleList, WheelKeysAndThumb) {
    ListFixture f;
    f.list.SetAutoScroll(0);
    // Tall bubbles: the content is far taller than 65,535 pixels.
    std::wstring tall;
    for (int i = 0; i < 10; ++i)
        tall += L"<hr height='480'/>";
    for (int i = 0; i < 16; ++i)
        f.Add(tall + L"x" + std::to_wstring(i));
    ASSERT_GT(f.list.m_totalHeight, 70000u);
    const unsigned limit = f.list.m_totalHeight - 200;
    struct Step {
        UINT message;
        WPARAM wParam;
        unsigned from;
        unsigned to;
    };
    const Step steps[] = {
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 1000, 950},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 1000, 1100},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 1000, 1000},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 30, 0},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 30, 80},
        {WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 150, 0},
        {WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), limit - 10, limit},
        {WM_KEYDOWN, VK_NEXT, limit - 10, limit},
        {WM_KEYDOWN, VK_NEXT, limit, limit},
        {WM_KEYDOWN, VK_PRIOR, 150, 0},
        {WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 500, 500},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.message << " " << s.wParam << " from " << s.from);
        f.list.m_scrollPos = s.from;
        f.list.SetScrollPos(SB_VERT, static_cast<int>(s.from), TRUE);
        f.list.SendMessage(s.message, s.wParam, 0);
        EXPECT_EQ(f.list.m_scrollPos, s.to);
    }
    // The thumb's position past 65,535 arrives whole.
    SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 70000};
    f.list.SetScrollInfo(SB_VERT, &track, FALSE);
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70000 & 0xFFFF), 0);
    EXPECT_EQ(f.list.m_scrollPos, 70000u);

    // Up and Down move the focused bubble, from the first or the last when none is focused.
    EXPECT_EQ(f.list.m_focusedIndex, -1);
    f.list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(f.list.m_focusedIndex, 15);
    f.list.m_focusedIndex = -1;
    f.list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(f.list.m_focusedIndex, 0);
    f.list.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(f.list.m_scrollPos, 4u);  // the first bubble's top (after its 2-pixel gap) + 2
}

TEST(BubbleList, SelectsAcrossBubblesAndCopies) {
    ListFixture f(400, 300);
    f.Add(L"hello world");
    f.Add(L"second");
    f.Add(L"third one", L"lee");
    f.Paint();
    auto runOf = [&](int index, wchar_t ch) {
        const CBubbleTextBlock& block = f.list.GetItem(index)->messageBlock;
        for (const tagBubbleRun& run : block.Runs()) {
            if (block.TextOf(run) == std::wstring(1, ch))
                return run.rect.CenterPoint();
        }
        ADD_FAILURE() << "no run";
        return CPoint();
    };
    const CPoint from = runOf(0, L'w'), to = runOf(2, L'r');
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    f.Paint();
    EXPECT_EQ(f.list.GetSelectedText(), L"world\r\nsecond\r\nthir");
    SaveGrab(Grab(f.parent.m_hWnd), "bubble-list-selection");

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.list.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world\r\nsecond\r\nthir"));
    // A click without a drag clears the marks; copying nothing leaves the clipboard alone.
    const CPoint blank(380, 290);
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(blank.x, blank.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(blank.x, blank.y));
    f.Paint();
    EXPECT_EQ(f.list.GetSelectedText(), L"");
    f.list.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world\r\nsecond\r\nthir"));
}

TEST(BubbleList, ClicksAndRightClicksReachTheParent) {
    ListFixture f(400, 300);
    Gdiplus::Bitmap photo(20, 20, PixelFormat32bppARGB);
    EXPECT_EQ(f.list.SetUserPicture(L"kim", &photo, L"김철수", 0, 0, -1, -1), 1);
    EXPECT_EQ(f.list.HasUserPicture(L"kim"), 1);
    f.Add(L"<a href='link:http://example.com/A'>open this</a> and more");
    f.Paint();
    CBubbleItem* item = f.list.GetItem(0);
    EXPECT_EQ(item->senderName, L"김철수");
    ASSERT_FALSE(item->messageBlock.LinkAreas().empty());
    const CPoint link = item->messageBlock.LinkAreas().begin()->second[0].rect.CenterPoint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    const CPoint picture = item->pictureRect.CenterPoint();
    ASSERT_FALSE(item->pictureRect.IsRectEmpty());
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(picture.x, picture.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(picture.x, picture.y));
    f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(picture.x, picture.y));
    f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(390, 290));
    ASSERT_EQ(f.parent.m_notices.size(), 4u);
    EXPECT_EQ(f.parent.m_notices[0].code, 1u);
    EXPECT_EQ(f.parent.m_notices[0].command, L"link:http://example.com/A");
    EXPECT_EQ(f.parent.m_notices[1].command, L"profile:kim");
    EXPECT_EQ(f.parent.m_notices[2].code, 5u);
    EXPECT_EQ(f.parent.m_notices[2].command, L"profile:kim ");
    EXPECT_EQ(f.parent.m_notices[3].command, L"");

    // A new name reaches the first bubble of the sender; an empty one is refused but stored.
    EXPECT_EQ(f.list.UpdateUserInfo(L"kim", L"철수"), 1);
    EXPECT_EQ(item->senderName, L"철수");
    EXPECT_EQ(f.list.UpdateUserInfo(L"kim", L""), 0);
    EXPECT_EQ(f.list.UpdateUserInfo(L"nobody", L"x"), 0);
    // A picture in an error state changes nothing of an existing entry.
    Gdiplus::Bitmap broken(L"/nowhere/none.png");
    EXPECT_EQ(f.list.SetUserPicture(L"kim", &broken, L"other", 0, 0, -1, -1), 0);
    EXPECT_EQ(f.list.LookupUserPicture(L"kim")->name, L"");
}

TEST(BubbleList, EmoticonPlacementsBelongToTheirList) {
    PictureFolder folder;
    const std::wstring smile = folder.Png("smile.png", 27, 27, 0xFFFFD000);
    CVorbelListCtrl::RegisterEmoticon(L"(smile)", smile.c_str());
    const std::size_t before = CVorbelListCtrl::CallbackEventCount();
    {
        ListFixture a;
        {
            ListFixture b;
            b.Add(L"(smile)");
            a.Add(L"(smile) (smile)");
            EXPECT_EQ(CVorbelListCtrl::CallbackEventCount(), before + 2);
            b.list.DestroyWindow();
        }
        EXPECT_EQ(CVorbelListCtrl::CallbackEventCount(), before + 1);
    }
    EXPECT_EQ(CVorbelListCtrl::CallbackEventCount(), before);
}

TEST(BubbleList, ChangingBubblesAndTheHoverLook) {
    ListFixture f(400, 300);
    PictureFolder folder;
    const std::wstring button = folder.Png("btn_01_n.png", 30, 20);
    ListFixture::Bubble transfer;
    transfer.text = L"file";
    transfer.sideText = L"<progress width='100' height='8'/> <button href='cancel:1' text='x' normal='" + button + L"'/>";
    f.Add(transfer);
    f.Add(L"<a href='link:http://example.com/'>a link</a>");
    const int serial = f.list.GetItem(0)->serial;
    EXPECT_EQ(f.list.SetItemData(serial, L"a|b|c"), 1);
    EXPECT_EQ(f.list.GetItemData(serial), L"a|b|c");
    EXPECT_EQ(f.list.SetItemData(9999, L"x"), 0);
    EXPECT_EQ(f.list.GetItemData(9999), L"");

    // Progress reaches the bar of the side text.
    f.list.SetItemProgress(0, 40);
    f.list.SetItemProgress(7, 40);  // no such bubble: nothing
    f.Paint();
    const CBubbleTextBlock& side = f.list.GetItem(0)->sideBlock;
    const tagBubbleRun* bar = nullptr;
    for (const tagBubbleRun& run : side.Runs())
        bar = side.StyleOf(run).isProgress ? &run : bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(side.StyleOf(*bar).progress, 40);
    EXPECT_EQ(bar->rect.Size(), CSize(100, 8));
    // Its look: a grey border, the done part (40 of the 98 inner pixels) filled, the rest white.
    const QImage look = Grab(f.parent.m_hWnd);
    const CRect r = bar->rect;
    const int middle = r.top + 4, boundary = r.left + 1 + 40 * 98 / 100;
    EXPECT_EQ(RgbAt(look, r.left, middle), 0xD0D2D4u);
    EXPECT_EQ(RgbAt(look, r.right - 1, middle), 0xD0D2D4u);
    EXPECT_EQ(RgbAt(look, r.left + 1, middle), 0x48B0D2u);
    EXPECT_EQ(RgbAt(look, boundary - 1, middle), 0x48B0D2u);
    EXPECT_EQ(RgbAt(look, boundary, middle), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(look, r.right - 2, middle), 0xFFFFFFu);

    // A longer text re-measured makes a taller bubble and a taller list.
    const int height = f.list.GetItem(1)->height;
    const unsigned total = f.list.m_totalHeight;
    f.list.SetItemText(1, 2, L"line one\r\nline two\r\nline three", 1);
    EXPECT_GT(f.list.GetItem(1)->height, height);
    EXPECT_EQ(f.list.m_totalHeight - total, static_cast<unsigned>(f.list.GetItem(1)->height - height));

    // The pointer over a link shows the hand and the link's hover look; elsewhere both go.
    f.list.SetItemText(1, 2, L"<a href='link:http://example.com/'>a link</a>", 1);
    f.Paint();
    CBubbleItem* item = f.list.GetItem(1);
    ASSERT_FALSE(item->messageBlock.LinkAreas().empty());
    const CPoint link = item->messageBlock.LinkAreas().begin()->second[0].rect.CenterPoint();
    f.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(link.x, link.y));
    EXPECT_EQ(f.list.m_overLink, 1);
    EXPECT_EQ(item->hover, 1);
    EXPECT_FALSE(item->messageBlock.HoverAreas().empty());
    f.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(390, 290));
    EXPECT_EQ(f.list.m_overLink, 0);
    EXPECT_EQ(item->hover, 0);
    EXPECT_TRUE(item->messageBlock.HoverAreas().empty());
}

namespace {

// How many lines a copied text has.
int LineCount(const std::wstring& text) {
    if (text.empty())
        return 0;
    int lines = 1;
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2))
        ++lines;
    return lines;
}

CPoint FirstLinkCentre(const CBubbleItem* item) {
    if (!item || item->messageBlock.LinkAreas().empty())
        return CPoint(-100, -100);
    return item->messageBlock.LinkAreas().begin()->second[0].rect.CenterPoint();
}

}  // namespace

TEST(BubbleList, ButtonsAreDrawnClickableAndLightUpUnderThePointer) {
    ListFixture f(400, 300);
    // Folders and file names with capitals, as the data and download folders have them.
    PictureFolder folder("Skin Pictures");
    const std::wstring normal = folder.Png("Btn_01_N.png", 40, 20, 0xFF20A040);
    const std::wstring over = folder.Png("Btn_01_O.png", 40, 20, 0xFFC02040);
    const std::wstring file = L"/home/Bob/Downloads/Bob's Plan.PDF";
    auto e = [](const std::wstring& text) { return std::wstring(EscapeBubbleText(CString(text.c_str())).GetString()); };
    f.Add(L"<label name=\"" + e(L"Bob's Plan.PDF") + L"\" size=\" (2 KB)\"/>\r\n<button href=\"open:" + e(file) +
          L"\" text=\"Open\" normal=\"" + e(normal) + L"\" over=\"" + e(over) + L"\"/>");
    f.Paint();
    CBubbleItem* item = f.list.GetItem(0);
    ASSERT_EQ(item->messageBlock.ButtonAreas().size(), 1u);
    const CRect button = item->messageBlock.ButtonAreas().begin()->second[0].rect;
    ASSERT_GE(button.Height(), 20);
    // The normal picture is drawn where the button is (its caption sits at the left).
    const QImage normalLook = Grab(f.parent.m_hWnd);
    EXPECT_EQ(RgbAt(normalLook, button.right - 3, button.top + 2), 0x20A040u);

    // The pointer over the button shows the over picture there.
    CPoint pointer(button.right - 3, button.bottom - 3);
    f.list.ClientToScreen(&pointer);
    Mouse(f.list.m_hWnd, QEvent::MouseMove, pointer);
    EXPECT_EQ(f.list.m_overLink, 1);
    const QImage overLook = Grab(f.parent.m_hWnd);
    SaveGrab(overLook, "bubble-list-button-over");
    EXPECT_EQ(RgbAt(overLook, button.right - 3, button.top + 2), 0xC02040u);

    // A click sends the command with the path as written.
    const CPoint centre = button.CenterPoint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    ASSERT_EQ(f.parent.m_notices.size(), 1u);
    EXPECT_EQ(f.parent.m_notices[0].command, L"open:" + file);
}

TEST(BubbleList, ClicksReachEveryVisibleBubbleAfterAPartialRepaint) {
    ListFixture f(400, 300);
    for (int i = 0; i < 3; ++i)
        f.Add(L"<a href='link:" + std::to_wstring(i) + L"'>link " + std::to_wstring(i) + L"</a>");
    f.Paint();
    // Only the last row is painted again (as a progress step or a hover repaints it).
    CRect last = f.list.GetItem(2)->rowRect;
    f.list.InvalidateRect(last, FALSE);
    f.list.UpdateWindow();
    for (int i = 0; i < 3; ++i) {
        const CPoint link = FirstLinkCentre(f.list.GetItem(i));
        f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
        f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    }
    ASSERT_EQ(f.parent.m_notices.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.parent.m_notices[static_cast<std::size_t>(i)].command, L"link:" + std::to_wstring(i));
    // Scrolled out of view, a bubble is no click target any more.
    f.list.SetAutoScroll(0);
    for (int i = 0; i < 20; ++i)
        f.Add(L"filler " + std::to_wstring(i));
    f.list.SendMessage(WM_KEYDOWN, VK_END, 0);
    f.Paint();
    EXPECT_TRUE(f.list.GetItem(0)->rowRect.IsRectEmpty());
}

TEST(BubbleList, ADeletedBubblesNeighbourIsMeasuredAgain) {
    ListFixture f;
    f.Add(L"x");
    f.Add(L"x", L"lee");
    f.Add(L"x", L"lee");  // continues the bubble before: no separator, no header
    const int continued = f.list.GetItem(2)->height;
    f.Paint();
    EXPECT_EQ(f.list.DeleteItem(1), 1);
    // It now follows another sender: separator and header come back, and its row is as tall as they need.
    CBubbleItem* next = f.list.GetItem(1);
    EXPECT_EQ(next->height - continued, 16 + 24);
    EXPECT_EQ(next->height, f.list.MeasureItem(next).cy);
    f.Paint();
    EXPECT_EQ(next->rowRect.Height(), next->height);
}

// A change above a bubble (a delete, an insert before it, its neighbour's side text) measures it again, and the
// one after it when that one's notice gap depends on it; the rows still lie one under another and the list's height
// is the sum of its rows.
TEST(BubbleList, BubblesBelowAChangeAreMeasuredAndPlacedAgain) {
    struct Case {
        const char* name;
        std::function<void(ListFixture&)> fill;
        std::function<void(ListFixture&)> change;
        int watched, watchedAfter;  // the bubble whose look the change alters, before and after the change
        int taller;                 // by how much
    };
    ListFixture::Bubble noticed;
    noticed.text = L"x";
    noticed.sender = L"lee";
    noticed.notice = L"알림";
    const Case cases[] = {
        {"delete: the notice two below gets the wider gap of a bubble after a header",
         [&](ListFixture& f) {
             f.Add(L"x");
             f.Add(L"x", L"lee");
             f.Add(L"x", L"lee");  // continues the one before: no header
             f.Add(noticed);
             f.list.m_focusedIndex = 3;
         },
         [](ListFixture& f) {
             EXPECT_EQ(f.list.DeleteItem(1), 1);
             EXPECT_EQ(f.list.m_focusedIndex, 2);  // focus stays on its bubble
         },
         3, 2, 10 - 5},
        {"insert: the bubble after another sender's gets a separator and a header",
         [](ListFixture& f) {
             f.Add(L"x");
             f.Add(L"x");
             f.Add(L"x");
         },
         [](ListFixture& f) {
             ListFixture::Bubble other;
             other.text = L"x";
             other.sender = L"lee";
             other.position = 1;
             EXPECT_EQ(f.Add(other), 1);
         },
         1, 2, 16 + 24},
        {"side text: the next bubble no longer continues this one",
         [](ListFixture& f) {
             f.Add(L"x");
             f.Add(L"x");
             f.Add(L"x");
         },
         [](ListFixture& f) { f.list.SetItemText(0, 1, L"1", 1); }, 1, 1, 16 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(300, 600);
        c.fill(f);
        const CBubbleItem* watched = f.list.GetItem(c.watched);
        const int before = watched->height;
        f.Paint();
        c.change(f);
        ASSERT_EQ(f.list.GetItem(c.watchedAfter), watched);
        EXPECT_EQ(watched->height - before, c.taller);
        unsigned total = CVorbelListCtrl::s_margins.top + CVorbelListCtrl::s_margins.bottom;
        for (int i = 0; i < f.list.GetCount(); ++i) {
            CBubbleItem* item = f.list.GetItem(i);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->index, i);
            EXPECT_EQ(item->height, f.list.MeasureItem(item).cy) << i;
            total += 2 + static_cast<unsigned>(item->height);
        }
        EXPECT_EQ(f.list.m_totalHeight, total);
        f.Paint();
        for (int i = 1; i < f.list.GetCount(); ++i)
            EXPECT_EQ(f.list.GetItem(i)->rowRect.top, f.list.GetItem(i - 1)->rowRect.bottom + 2) << i;
    }
}

TEST(BubbleList, SelectAllCopiesEveryBubbleNotOnlyThoseOnScreen) {
    ListFixture f(300, 200);
    for (int i = 0; i < 30; ++i)
        f.Add(L"line " + std::to_wstring(i));
    ListFixture::Bubble own;
    own.text = L"kind one";
    own.kind = 1;
    f.Add(own);
    f.list.SelectAll();
    EXPECT_EQ(LineCount(f.list.GetSelectedText()), 31);
    f.Paint();
    const std::wstring text = f.list.GetSelectedText();
    EXPECT_EQ(LineCount(text), 31);
    EXPECT_EQ(text.substr(0, 8), L"line 0\r\n");
}

// The pointer and a click look only at the rows on screen; what they left behind elsewhere must still go.
TEST(BubbleList, HoverAndSelectionMarksDoNotStayOnBubblesThePointerLeft) {
    ListFixture f(300, 200);
    for (int i = 0; i < 40; ++i)
        f.Add(i >= 38 ? L"<a href='link:http://example.com/'>a link</a>" : L"line " + std::to_wstring(i));
    f.Paint();
    CBubbleItem* lower = f.list.GetItem(39);
    CBubbleItem* upper = f.list.GetItem(38);
    const CPoint lowerLink = FirstLinkCentre(lower), upperLink = FirstLinkCentre(upper);
    f.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(lowerLink.x, lowerLink.y));
    ASSERT_EQ(lower->hover, 1);
    f.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(upperLink.x, upperLink.y));
    EXPECT_EQ(upper->hover, 1);
    EXPECT_EQ(lower->hover, 0);
    EXPECT_TRUE(lower->messageBlock.HoverAreas().empty());

    // A selection dragged over the rows on screen, which are then scrolled away: a click clears their marks too.
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(295, 195));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(295, 195));
    f.Paint();
    ASSERT_FALSE(f.list.GetSelectedText().empty());
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    f.Paint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(295, 195));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(295, 195));
    EXPECT_EQ(f.list.GetSelectedText(), L"");
}

TEST(BubbleList, OwnBubblesSitRightAndKindEightFramesItsSideText) {
    ListFixture f(400, 300);
    ListFixture::Bubble own;
    own.text = L"mine";
    own.sender = L"me";
    own.side = 1;
    own.kind = 1;
    own.sideText = L"1";
    f.Add(own);
    ListFixture::Bubble boxed;
    boxed.text = L"boxed";
    boxed.kind = 8;
    boxed.sideText = L"side";
    boxed.stamp = L"20140305130600";
    f.Add(boxed);
    f.Paint();
    const QImage look = Grab(f.parent.m_hWnd);
    SaveGrab(look, "bubble-list-sides");

    // Side 1: the bubble sits at the right in the own colour, its side text left of it.
    const CBubbleItem* mine = f.list.GetItem(0);
    const CBubbleTextBlock& message = mine->messageBlock;
    ASSERT_FALSE(message.Runs().empty());
    const CRect text(message.Runs().front().rect.TopLeft(), message.Runs().back().rect.BottomRight());
    EXPECT_GT(text.left, 200);
    EXPECT_GT(text.right, 400 - 5 - 9 - 9 - 10);
    EXPECT_EQ(RgbAt(look, text.right + 2, text.CenterPoint().y), 0xFFF58Eu);
    EXPECT_EQ(RgbAt(look, 100, text.CenterPoint().y), 0xFFFFFFu);
    ASSERT_FALSE(mine->sideBlock.Runs().empty());
    EXPECT_LT(mine->sideBlock.Runs().back().rect.right, text.left);

    // Kind 8: the frame reaches round the side text, which takes the message's colour instead of grey.
    const CBubbleItem* item = f.list.GetItem(1);
    ASSERT_FALSE(item->sideBlock.Runs().empty());
    const tagBubbleRun& sideRun = item->sideBlock.Runs().front();
    EXPECT_EQ(item->sideBlock.StyleOf(sideRun).color, 0u);
    EXPECT_EQ(mine->sideBlock.StyleOf(mine->sideBlock.Runs().front()).color, 0x787878u);
    EXPECT_GT(sideRun.rect.left, item->messageBlock.Runs().back().rect.right);
    EXPECT_EQ(RgbAt(look, sideRun.rect.left - 3, sideRun.rect.top + 1), 0xFBFBFBu);
    EXPECT_EQ(RgbAt(look, sideRun.rect.left - 3, item->rowRect.top + 1), 0xFFFFFFu);
}

// An animated sticker is a GIF larger than its 70-pixel box, see-through around its figure: in the sender's bubble
// and in the receiver's, the corners of its box show the bubble's own colour, not black.
TEST(BubbleList, AGifStickerShowsOnItsBubblesColour) {
    PictureFolder folder;
    const std::wstring gif = folder.File("sticker.gif", vorbel_test::DiscGif(142));
    const std::wstring markup =
        L"<img src=\"" + gif + L"\" width=\"70\" height=\"70\" href=\"sticker:" + gif + L"\" mode=\"transparency\"/>";
    ListFixture f(400, 300);
    ListFixture::Bubble received;
    received.text = markup;
    f.Add(received);
    ListFixture::Bubble own = received;
    own.sender = L"me";
    own.side = 1;
    own.kind = 1;
    own.stamp = L"20140305130600";
    f.Add(own);
    f.Paint();
    const QImage look = Grab(f.parent.m_hWnd);
    SaveGrab(look, "bubble-list-gif-sticker");

    struct Case {
        const char* name;
        int item;
        unsigned bubble;  // the bubble's colour, beside the sticker's box
    };
    const Case cases[] = {{"received", 0, 0xFFFFFFu}, {"own", 1, 0xFFF58Eu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CBubbleTextBlock& block = f.list.GetItem(c.item)->messageBlock;
        ASSERT_EQ(block.Runs().size(), 1u);
        const CRect box = block.Runs().front().rect;
        ASSERT_EQ(box.Size(), CSize(70, 70));
        EXPECT_EQ(RgbAt(look, box.left - 2, box.CenterPoint().y), c.bubble);
        for (const CPoint corner : {CPoint(box.left + 1, box.top + 1), CPoint(box.right - 2, box.top + 1),
                                    CPoint(box.left + 1, box.bottom - 2), CPoint(box.right - 2, box.bottom - 2)})
            EXPECT_EQ(RgbAt(look, corner.x, corner.y), c.bubble) << corner.x << "," << corner.y;
        EXPECT_EQ(RgbAt(look, box.CenterPoint().x, box.CenterPoint().y), 0x3070C0u) << "the sticker's first frame";
    }
}

TEST(BubbleList, SetItemTextChangesTheNamedText) {
    struct Case {
        int which;
        std::wstring (*field)(const CBubbleItem&);
        bool taller;
    };
    // Each change is measured at once: the bubble is as tall as its new content needs.
    const Case cases[] = {
        {0, [](const CBubbleItem& i) { return i.senderName; }, true},  // a name brings the header row
        {1, [](const CBubbleItem& i) { return i.sideText.str(); }, true},
        {3, [](const CBubbleItem& i) { return i.thirdText.str(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        ListFixture f;
        ListFixture::Bubble own;  // an own bubble shows no name until it is given one
        own.text = L"x";
        own.side = 1;
        f.Add(own);
        CBubbleItem* item = f.list.GetItem(0);
        ASSERT_EQ(item->senderName, L"");
        const int height = item->height;
        f.list.SetItemText(0, c.which, L"new text", 1);
        EXPECT_EQ(c.field(*item), L"new text");
        EXPECT_EQ(item->MessageText(), L"x");
        EXPECT_EQ(item->height, f.list.MeasureItem(item).cy);
        EXPECT_EQ(item->height > height, c.taller);
    }
    ListFixture f;
    f.Add(L"x");
    f.list.SetItemText(0, 1, L"<b>side</b>", 0);
    EXPECT_EQ(f.list.GetItem(0)->sideBlock.GetText(), L"<b>side</b>");
    f.list.SetItemText(0, 3, L"third", 0);
    EXPECT_EQ(f.list.GetItem(0)->thirdBlock.GetText(), L"third");
    f.list.SetItemText(0, 4, L"nothing", 1);  // no such text
    f.list.SetItemText(9, 2, L"nothing", 1);  // no such bubble
    EXPECT_EQ(f.list.GetItem(0)->MessageText(), L"x");
}

TEST(BubbleList, DraggingPastTheEdgesScrollsByTimer) {
    ListFixture f(300, 200);
    f.list.SetAutoScroll(0);
    for (int i = 0; i < 40; ++i)
        f.Add(L"line " + std::to_wstring(i));
    f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    f.list.m_scrollPos = 500;
    f.list.SetScrollPos(SB_VERT, 500, TRUE);
    f.Paint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 100));
    ASSERT_EQ(f.list.m_selecting, 1);

    // Above the view: the up timer runs and moves the view and the selection's start up by 50 each time.
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, static_cast<WORD>(-10)));
    ASSERT_TRUE(WaitFor([&] { return f.list.m_scrollPos < 500; }));
    const unsigned up = f.list.m_scrollPos;
    EXPECT_EQ((500 - up) % 50, 0u);
    EXPECT_EQ(f.list.m_selStartY, static_cast<int>(up));
    EXPECT_EQ(f.list.m_selEndY, 600);  // the anchor
    EXPECT_GT(f.list.m_dragScrollCount, 1);

    // Below it: the down timer takes over; the selection's end follows the bottom of the view.
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 210));
    ASSERT_TRUE(WaitFor([&] { return f.list.m_scrollPos > up + 100; }));
    EXPECT_EQ(f.list.m_selEndY, static_cast<int>(f.list.m_scrollPos) + 200);
    // The timer stops at the end of the content.
    f.list.m_scrollPos = f.list.m_totalHeight - 220;
    f.list.SendMessage(WM_TIMER, 2, 0);
    EXPECT_EQ(f.list.m_scrollPos, f.list.m_totalHeight - 200);

    // Back inside: no more scrolling; the release ends the drag with the selection across the bubbles passed.
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 100));
    EXPECT_EQ(f.list.m_dragScrollCount, 1);
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
    EXPECT_EQ(f.list.m_selecting, 0);
    f.Paint();
    EXPECT_GT(LineCount(f.list.GetSelectedText()), 1);
}

// Repaints reuse what earlier paints laid out and the buffer they drew into. After a text changed, a selection came
// and went, the list narrowed, the view scrolled and a strip of it was painted again, it must look exactly like a list
// that went through the same changes without being painted in between.
TEST(BubbleList, RepaintsLookLikeAListPaintedOnlyOnceAtTheEnd) {
    auto build = [](ListFixture& f) {
        for (int i = 0; i < 24; ++i) {
            const std::wstring text = i % 4 == 1   ? L"<a href='link:http://example.com/'>a link</a> and <b>bold</b>"
                                      : i % 4 == 2 ? L"둘째 줄이 있는 글\r\nsecond line " + std::to_wstring(i)
                                                   : L"message number " + std::to_wstring(i);
            f.Add(text, i % 3 ? L"kim" : L"lee", i < 12 ? L"20140305130500" : L"20140306090000");
        }
    };
    auto change = [](ListFixture& f, bool paintBetween) {
        auto paint = [&] {
            if (paintBetween)
                f.Paint();
        };
        paint();
        f.list.SetItemText(20, 2, L"a <b>new</b> text, longer than the one it replaces", 1);
        paint();
        if (paintBetween) {
            f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(250, 150));
            f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(250, 150));
            f.Paint();
            ASSERT_FALSE(f.list.GetSelectedText().empty());
            f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(290, 190));
            f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(290, 190));
            ASSERT_EQ(f.list.GetSelectedText(), L"");
        }
        paint();
        f.list.MoveWindow(0, 0, 260, 200);
        paint();
        f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
        paint();
        f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)), 0);
    };
    ListFixture used(300, 200);
    build(used);
    change(used, true);
    used.list.InvalidateRect(CRect(0, 60, 260, 90), FALSE);
    used.list.UpdateWindow();
    const QImage repainted = Grab(used.parent.m_hWnd);

    ListFixture fresh(300, 200);
    build(fresh);
    change(fresh, false);
    const QImage once = Grab(fresh.parent.m_hWnd);
    ASSERT_EQ(repainted.size(), once.size());
    EXPECT_TRUE(repainted == once) << SaveGrab(repainted, "bubble-list-repainted").toStdString() << " "
                                   << SaveGrab(once, "bubble-list-painted-once").toStdString();
}

// Only the bubbles laid out lately keep their layouts. One scrolled back to paints the same pixels, takes clicks and
// is copied as before, and a selection keeps its marks however many bubbles are laid out after it.
TEST(BubbleList, BubblesWhoseLayoutWentPaintClickAndCopyAsBefore) {
    ListFixture f(400, 300);
    const int count = static_cast<int>(CBubbleTextBlock::kKeptEngines) * 2;
    f.Add(L"<a href='link:http://example.com/first'>first link</a> here");
    for (int i = 1; i < count; ++i)
        f.Add(L"line " + std::to_wstring(i));
    EXPECT_LE(CBubbleTextBlock::EngineCount(), CBubbleTextBlock::kKeptEngines);
    CBubbleItem* first = f.list.GetItem(0);
    EXPECT_FALSE(first->messageBlock.HasEngine());

    f.list.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    const QImage shown = Grab(f.parent.m_hWnd);
    EXPECT_EQ(Visible(first->messageBlock), L"first link here");
    first->messageBlock.ReleaseEngine();
    f.list.Invalidate(FALSE);
    EXPECT_EQ(Grab(f.parent.m_hWnd), shown) << "painted again from its text alone";
    ASSERT_FALSE(first->messageBlock.LinkAreas().empty());
    const CPoint link = first->messageBlock.LinkAreas().begin()->second[0].rect.CenterPoint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
    ASSERT_EQ(f.parent.m_notices.size(), 1u);
    EXPECT_EQ(f.parent.m_notices[0].command, L"link:http://example.com/first");

    // A drag over the first two bubbles, then more bubbles laid out than keep their layouts: the marks stay.
    const CBubbleTextBlock& second = f.list.GetItem(1)->messageBlock;
    const CPoint from = first->messageBlock.Runs().back().rect.CenterPoint();
    const CPoint to = second.Runs().back().rect.CenterPoint();
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    f.Paint();
    for (int i = count; i < count * 2; ++i)
        f.Add(L"line " + std::to_wstring(i));
    EXPECT_FALSE(f.list.GetItem(2)->messageBlock.HasEngine());
    EXPECT_EQ(f.list.GetSelectedText(), L"e\r\nline 1");

    // Copying the whole history makes what went again.
    f.list.SelectAll();
    const std::wstring all = f.list.GetSelectedText();
    EXPECT_EQ(LineCount(all), count * 2);
    EXPECT_EQ(all.substr(0, 17), L"first link here\r\n");
    EXPECT_EQ(all.substr(all.size() - 8), L"line " + std::to_wstring(count * 2 - 1));
}

// A click on a link in a selected bubble clears the selection first, and the engines of the blocks it held may go
// then when as many others are kept; the click must still reach the link, as the first click.
TEST(BubbleList, TheFirstClickOnALinkInASelectedBubbleIsCarriedOut) {
    using Blocks = std::vector<std::unique_ptr<CBubbleTextBlock>>;
    struct Case {
        const char* name;
        std::function<void(ListFixture&, Blocks&)> select;
    };
    const int kept = static_cast<int>(CBubbleTextBlock::kKeptEngines);
    const Case cases[] = {
        {"a select-all over more bubbles than keep their layouts",
         [](ListFixture& f, Blocks&) {
             f.list.SelectAll();
             f.Paint();
         }},
        {"a drag over the screen, then as many other blocks laid out (another room's) as keep their layouts",
         [&](ListFixture& f, Blocks& others) {
             f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
             f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(398, 298));
             f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(398, 298));
             f.Paint();
             MemoryDc dc;
             for (int i = 0; i < kept; ++i)
                 others.push_back(LayOut(dc, L"other " + std::to_wstring(i)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(400, 300);
        const int count = kept + 20;
        for (int i = 0; i < count; ++i)
            f.Add(L"<a href='link:" + std::to_wstring(i) + L"'>link " + std::to_wstring(i) + L"</a> and text");
        f.Paint();
        const CPoint link = FirstLinkCentre(f.list.GetItem(count - 1));
        Blocks others;
        c.select(f, others);
        ASSERT_NE(f.list.GetSelectedText().find(L"link " + std::to_wstring(count - 1)), std::wstring::npos);
        f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
        f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
        ASSERT_EQ(f.parent.m_notices.size(), 1u);
        EXPECT_EQ(f.parent.m_notices[0].command, L"link:" + std::to_wstring(count - 1));
    }
}
