// The pieces of one bubble: the measuring cache of a text block, face names for fonts, notice rows and frames.
#include <gtest/gtest.h>

#include "tests/bubbles/BubbleTestSupport.h"

using namespace bubble_testing;

TEST(BubbleItem, MeasuringCacheFaceNamesAndRows) {
    MemoryDc dc;
    CBubbleTextBlock block;
    block.SetDefaultWeight(400);
    block.SetText(L"hello");
    CRect rect(0, 0, 200, 0);
    int selection = 0;
    const CPoint none(10000000, 10000000);
    EXPECT_EQ(block.Render(dc.Get(), &rect, &selection, 0, 1, none, none), 1);
    const CRect measured = rect;
    // A rectangle as wide as the cached one gives the cached rectangle without a layout.
    CRect again(50, 50, 50 + measured.Width(), 50);
    EXPECT_EQ(block.Render(dc.Get(), &again, &selection, 0, 1, none, none), 0);
    EXPECT_EQ(again, measured);
    // A new text is measured again.
    block.SetText(L"hello world");
    again = CRect(0, 0, measured.Width(), 0);
    EXPECT_EQ(block.Render(dc.Get(), &again, &selection, 0, 1, none, none), 1);
    CBubbleTextBlock empty;
    CRect emptyRect(0, 0, 100, 20);
    EXPECT_EQ(empty.Render(dc.Get(), &emptyRect, &selection, 0, 1, none, none), 0);
    EXPECT_TRUE(emptyRect.IsRectEmpty());

    wchar_t face[32];
    EXPECT_EQ(CopyFontFaceName(face, L"dotum"), 0);
    EXPECT_EQ(std::wstring(face), L"dotum");
    const std::wstring forty(40, L'f');
    EXPECT_EQ(CopyFontFaceName(face, forty.c_str()), kStrsafeInsufficientBuffer);
    EXPECT_EQ(std::wstring(face), std::wstring(31, L'f'));

    CBubbleRenderer renderer;
    ASSERT_EQ(renderer.CreateFonts(nullptr), 1);
    CFont* old = dc->SelectObject(&renderer.m_rowFont);
    const CSize one = dc->GetTextExtent(CString(L"공지"));
    dc->SelectObject(old);
    CRect row(0, 10, 0, 10);
    renderer.DrawNoticeRow(dc.Get(), &row, L"공지", 300, 5, 1);
    EXPECT_EQ(row, CRect(0, 15, 300, 40));
    // A notice twice as wide as the list takes three lines of text and 12 pixels.
    CRect wide(0, 0, 0, 0);
    renderer.DrawNoticeRow(dc.Get(), &wide, L"공지", one.cx / 2, 0, 1);
    EXPECT_EQ(wide.Height(), one.cy * 3 + 12);

    // A kind-3 item draws only its line 8 pixels below its top; kind 2 has no skin.
    CBubbleItem item;
    item.kind = 3;
    CRect rule(0, 20, 100, 34);
    dc->FillSolidRect(CRect(0, 0, 200, 100), 0xFFFFFF);
    renderer.ApplyFrame(dc.Get(), &rule, &item, 100, 0);
    EXPECT_EQ(dc->GetPixel(50, 28), 0xE1E1E1u);
    EXPECT_EQ(dc->GetPixel(50, 27), 0xFFFFFFu);
    EXPECT_EQ(rule.top, 23);
    item.kind = 2;
    item.innerMargins = CRect(9, 1, 9, 1);
    CRect plain(0, 40, 100, 80);
    renderer.ApplyFrame(dc.Get(), &plain, &item, 100, 0);
    EXPECT_EQ(plain, CRect(9, 41, 91, 79));
    EXPECT_EQ(dc->GetPixel(5, 50), 0xFFFFFFu);
}

// The sender id, time stamp and time of day a bubble keeps in 8-bit form give back exactly what was stored, whatever
// the characters, and compare as the wide text would.
TEST(BubbleItem, ShortTextsComeBackUnchanged) {
    const std::wstring cases[] = {
        L"",
        L"+821034567890",
        L"20261215145012",
        L"오후 2:51",
        L"\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD",
        L"\U0001F600 smile",
        std::wstring(L"a\0b", 3),
        std::wstring{L'x', static_cast<wchar_t>(0xD800), L'y'},
        std::wstring{static_cast<wchar_t>(0x110000), static_cast<wchar_t>(0x7FFFFFFF), static_cast<wchar_t>(-1)},
        std::wstring(200, L'\u05D0'),
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::Message() << "case of " << text.size() << " characters");
        CBubbleShortText kept;
        kept = L"something before";
        kept = text;
        EXPECT_EQ(kept.str(), text);
        EXPECT_EQ(kept.size(), text.size());
        EXPECT_EQ(kept.empty(), text.empty());
        EXPECT_TRUE(kept == text);
        EXPECT_FALSE(kept == text + L"!");
    }

    // The date line compares the first eight characters of two stamps.
    struct PrefixCase {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    for (const PrefixCase& c : {PrefixCase{L"20261215145012", L"20261215235959", true},
                                PrefixCase{L"20261215145012", L"20261216145012", false},
                                PrefixCase{L"2026121\u00E9xx", L"2026121\u00E9yy", true},
                                PrefixCase{L"2026121\u00E9xx", L"2026121\u00EAxx", false},
                                PrefixCase{L"\uAC00\uAC00\uAC00\uAC00\uAC00\uAC00\uAC00a",
                                           L"\uAC00\uAC00\uAC00\uAC00\uAC00\uAC00\uAC00ab", true}}) {
        CBubbleShortText a, b;
        a = c.a;
        b = c.b;
        EXPECT_EQ(a.SamePrefix(b, 8), c.same) << CStringA(c.a).GetString();
        EXPECT_EQ(b.SamePrefix(a, 8), c.same) << CStringA(c.b).GetString();
        EXPECT_EQ(a == b, std::wstring(c.a) == c.b);
    }

    // A text most bubbles leave empty holds nothing until it is given some, and nothing again when emptied.
    CBubbleRareText rare;
    EXPECT_TRUE(rare.empty());
    EXPECT_EQ(rare.str(), L"");
    rare = L"알림";
    EXPECT_FALSE(rare.empty());
    EXPECT_EQ(static_cast<const std::wstring&>(rare), L"알림");
    rare = L"";
    EXPECT_TRUE(rare.empty());
}
