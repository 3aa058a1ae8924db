// The search edit: the hint and focus cycle, select-all on a click into it, Enter, Down and Ctrl+A, and the input
// method's composition and committed text as the search strip reads them.
#include <gtest/gtest.h>

#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SearchEdit.h"
#include "ui/UiMessages.h"

using namespace testing_support;
using ui_testing::RecorderWnd;

namespace {

constexpr int kEditId = 1000;
const wchar_t kHint[] = L"이름 검색";

// A search strip stand-in: a parent that records what the edit tells it, the edit, and a second control to take
// the focus away.
struct SearchStrip {
    SearchStrip() {
        parent.CreateTopLevel(CRect(100, 100, 400, 160));
        edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 30), &parent, kEditId);
        other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 35, 210, 55), &parent, kEditId + 1);
        edit.SetHintText(kHint, TRUE);
        edit.m_bImeCapture = 1;
        edit.m_textColor = RGB(0xA3, 0xA3, 0xA1);
        edit.ResetText();
        parent.Clear();
    }
    ~SearchStrip() { parent.DestroyWindow(); }
    CString Text() const {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    std::pair<int, int> Selection() const {
        int start = 0, end = 0;
        edit.GetSel(start, end);
        return {start, end};
    }
    int Count(UINT message, WPARAM wParam, LPARAM lParam) const {
        int n = 0;
        for (const MSG& m : parent.m_records)
            n += m.message == message && m.wParam == wParam && m.lParam == lParam;
        return n;
    }

    RecorderWnd parent;
    CSearchEdit edit;
    CEdit other;
};

}  // namespace

TEST(SearchEdit, HintGoesOnFocusAndComesBackOnlyWhenNothingIsTyped) {
    SearchStrip strip;
    EXPECT_EQ(strip.Text(), kHint);

    strip.edit.SetFocus();
    Pump();
    EXPECT_EQ(strip.Text(), L"");
    EXPECT_EQ(strip.edit.m_bUnfocused, 0);
    EXPECT_EQ(strip.Count(UWM_SEARCHEDIT_FOCUS, 1, reinterpret_cast<LPARAM>(strip.edit.m_hWnd)), 1);

    strip.other.SetFocus();
    EXPECT_EQ(strip.Text(), kHint);
    EXPECT_EQ(strip.edit.m_bUnfocused, 1);

    // Leaving with text keeps the text; a pointer over the unfocused edit is reported with 0.
    strip.edit.SetFocus();
    strip.edit.SetWindowText(L"kim");
    strip.other.SetFocus();
    EXPECT_EQ(strip.Text(), L"kim");
    POINT over{20, 15};
    ::ClientToScreen(strip.parent.m_hWnd, &over);
    Mouse(strip.edit.m_hWnd, QEvent::MouseMove, over);
    EXPECT_GE(strip.Count(UWM_SEARCHEDIT_FOCUS, 0, reinterpret_cast<LPARAM>(strip.edit.m_hWnd)), 1);

    // Leaving while a syllable is still being composed does not cover it with the hint.
    strip.edit.SetWindowText(L"");
    strip.edit.SetFocus();
    InputMethod(strip.edit.m_hWnd, QStringLiteral("ㄱ"));
    strip.other.SetFocus();
    EXPECT_EQ(strip.edit.m_strComposition, L"ㄱ");
    EXPECT_NE(strip.Text(), kHint);
}

TEST(SearchEdit, ClickIntoTheUnfocusedEditSelectsAllButASecondClickOnlyPlacesTheCaret) {
    SearchStrip strip;
    strip.edit.SetWindowText(L"park jisoo");
    ASSERT_NE(::GetFocus(), strip.edit.m_hWnd);

    ClickClient(strip.edit.m_hWnd, POINT{30, 8});
    Pump();
    EXPECT_EQ(::GetFocus(), strip.edit.m_hWnd);
    EXPECT_EQ(strip.Selection(), std::make_pair(0, 10));

    ClickClient(strip.edit.m_hWnd, POINT{30, 8});
    Pump();
    auto [start, end] = strip.Selection();
    EXPECT_EQ(start, end);
}

TEST(SearchEdit, KeysEnterDownAndCtrlA) {
    SearchStrip strip;
    strip.edit.SetFocus();
    strip.edit.SetWindowText(L"lee");
    strip.edit.SetSel(1, 1);
    strip.parent.Clear();
    const WPARAM self = reinterpret_cast<WPARAM>(strip.edit.m_hWnd);

    Key(strip.edit.m_hWnd, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(strip.Count(UWM_SEARCHEDIT_KEY, self, 13), 1);
    EXPECT_EQ(strip.Text(), L"lee");

    Key(strip.edit.m_hWnd, Qt::Key_Down);
    EXPECT_EQ(strip.Count(UWM_SEARCHEDIT_KEY, self, 0), 1);

    Key(strip.edit.m_hWnd, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    EXPECT_EQ(strip.Selection(), std::make_pair(0, 3));
    EXPECT_EQ(strip.Text(), L"lee");

    // Plain typing still reaches the field and is reported as a change.
    strip.edit.SetSel(3, 3);
    strip.parent.Clear();
    Key(strip.edit.m_hWnd, Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(strip.Text(), L"leek");
    EXPECT_GE(strip.Count(UWM_SEARCHEDIT_CHANGED, self, 0), 1);
}

TEST(SearchEdit, InputMethodKeepsTheCompositionAndAccumulatesCommittedText) {
    SearchStrip strip;
    strip.edit.SetFocus();
    Pump();
    strip.parent.Clear();
    const WPARAM self = reinterpret_cast<WPARAM>(strip.edit.m_hWnd);
    auto commits = [&] {
        int n = 0;
        for (const MSG& m : strip.parent.m_records)
            n += m.message == UWM_SEARCHEDIT_CHANGED && m.wParam == self;
        return n;
    };

    struct Step {
        const char16_t* preedit;
        const char16_t* commit;
        const wchar_t* composition;
        const wchar_t* result;
        int composing;
        int changes;  // change reports: the committed text's, then the field's own
    };
    const Step steps[] = {
        {u"ㅎ", u"", L"ㅎ", L"", 1, 0},
        {u"하", u"", L"하", L"", 1, 0},
        {u"한", u"", L"한", L"", 1, 0},
        // The next letter commits the syllable and starts a new one.
        {u"ㄱ", u"한", L"ㄱ", L"한", 1, 2},
        {u"", u"글", L"ㄱ", L"한글", 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QString::fromUtf16(s.preedit).toStdString());
        const int before = commits();
        InputMethod(strip.edit.m_hWnd, QString::fromUtf16(s.preedit), QString::fromUtf16(s.commit));
        EXPECT_EQ(strip.edit.m_strComposition, s.composition);
        EXPECT_EQ(strip.edit.m_strResult, s.result);
        EXPECT_EQ(strip.edit.m_bComposing, s.composing);
        EXPECT_EQ(commits() - before, s.changes);
    }
    EXPECT_EQ(strip.Text(), L"한글");

    // The strip takes the buffers over after a search; without capture nothing is kept.
    strip.edit.SetCompositionText(GCS_RESULTSTR, L"");
    EXPECT_EQ(strip.edit.m_strComposition, L"");
    EXPECT_EQ(strip.edit.m_strResult, L"");
    strip.edit.m_bImeCapture = 0;
    InputMethod(strip.edit.m_hWnd, QString(), QStringLiteral("김"));
    EXPECT_EQ(strip.edit.m_strResult, L"");
    EXPECT_EQ(strip.Text(), L"한글김");
}
