// Input-method composition as window messages: the sequence a window sees, the strings its input context holds
// while it handles them, committed text that becomes characters for plain windows, and edit fields that take the
// composed text themselves (or not, when their window procedure keeps the message).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/Afx.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::InputMethod;

// Feeds compositions to windows through InputMethod and checks both the messages that arrive and
// the strings the input context holds during each of them. ImeWindow logs a Seen entry for a
// composition message by calling Read before the base class handles it, and gathers characters
// separately. KeepingEdit can withhold the composition from an edit field, which shows that the
// field's own procedure is what inserts the text.
struct Seen {
    UINT message;
    LPARAM flags;
    std::wstring composition;
    std::wstring result;
};

std::wstring Read(HWND hwnd, DWORD kind) {
    HIMC context = ::ImmGetContext(hwnd);
    // The first call has no buffer and returns the size in bytes, not characters; the second fills
    // a string of exactly that size.
    LONG bytes = ::ImmGetCompositionStringW(context, kind, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
    ::ImmGetCompositionStringW(context, kind, text.data(), static_cast<DWORD>(bytes));
    ::ImmReleaseContext(hwnd, context);
    return text;
}

// Records the composition messages and the characters a window receives.
class ImeWindow : public CWnd {
public:
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0), L"ime", WS_POPUP | WS_VISIBLE, 10, 10, 100, 40, nullptr, nullptr);
    }
    std::vector<Seen> seen;
    std::wstring typed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_IME_STARTCOMPOSITION || message == WM_IME_COMPOSITION || message == WM_IME_ENDCOMPOSITION) {
            // The strings are read before the message goes on, so they are what the window sees
            // while handling it. Start and end messages are logged with flags 0.
            seen.push_back({message, message == WM_IME_COMPOSITION ? lParam : 0, Read(m_hWnd, GCS_COMPSTR),
                            Read(m_hWnd, GCS_RESULTSTR)});
        }
        if (message == WM_CHAR)
            typed += static_cast<wchar_t>(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// An edit field whose procedure may keep the composition from the field.
class KeepingEdit : public CEdit {
public:
    // While set, WM_IME_COMPOSITION stops here and CEdit never sees it; other messages still pass.
    bool keep = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (keep && message == WM_IME_COMPOSITION)
            return 0;
        return CEdit::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(Ime, PlainWindowSeesTheCompositionAndReceivesCommittedTextAsCharacters) {
    ImeWindow w;
    ASSERT_TRUE(w.CreateTopLevel());
    w.SetFocus();
    InputMethod(w.m_hWnd, QStringLiteral("ㅎ"));
    InputMethod(w.m_hWnd, QStringLiteral("하"));
    // One call that commits and goes on composing gives two messages: first the result with an
    // empty composition, then the new letter.
    InputMethod(w.m_hWnd, QStringLiteral("ㄴ"), QStringLiteral("하"));
    InputMethod(w.m_hWnd, QString(), QStringLiteral("나"));
    // Taking the last letter back ends the composition with an empty one.
    InputMethod(w.m_hWnd, QStringLiteral("ㄱ"));
    // No commit here, so an empty composition is reported and then the end, and nothing is typed.
    InputMethod(w.m_hWnd, QString());

    const LPARAM comp = GCS_COMPSTR, result = GCS_RESULTSTR;
    struct Want {
        UINT message;
        LPARAM flag;
        const wchar_t* composition;
        const wchar_t* result;
    };
    // The result string outlives its message: the last committed syllable is still read at the end
    // and throughout the next composition, until another commit replaces it.
    const Want want[] = {
        {WM_IME_STARTCOMPOSITION, 0, L"", L""},   {WM_IME_COMPOSITION, comp, L"ㅎ", L""},
        {WM_IME_COMPOSITION, comp, L"하", L""},   {WM_IME_COMPOSITION, result, L"", L"하"},
        {WM_IME_COMPOSITION, comp, L"ㄴ", L"하"}, {WM_IME_COMPOSITION, result, L"", L"나"},
        {WM_IME_ENDCOMPOSITION, 0, L"", L"나"},   {WM_IME_STARTCOMPOSITION, 0, L"", L"나"},
        {WM_IME_COMPOSITION, comp, L"ㄱ", L"나"}, {WM_IME_COMPOSITION, comp, L"", L"나"},
        {WM_IME_ENDCOMPOSITION, 0, L"", L"나"},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(w.seen.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.seen[i].message, want[i].message);
        // Other flag bits may be set as well; only these two are compared.
        EXPECT_EQ(w.seen[i].flags & (GCS_COMPSTR | GCS_RESULTSTR), want[i].flag);
        EXPECT_EQ(w.seen[i].composition, want[i].composition);
        EXPECT_EQ(w.seen[i].result, want[i].result);
    }
    EXPECT_EQ(w.typed, L"하나");
    EXPECT_EQ(::ImmGetCompositionStringW(::ImmGetContext(w.m_hWnd), GCS_COMPREADSTR, nullptr, 0), IMM_ERROR_NODATA);
    w.DestroyWindow();
}

TEST(Ime, EditFieldTakesComposedTextWithinItsLimitUnlessItsProcedureKeepsIt) {
    ImeWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    KeepingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 90, 20), &parent, 1));
    // With a limit of 3, the second commit finds room for one more character, so of its two only
    // the first is inserted.
    edit.SetLimitText(3);
    edit.SetFocus();
    auto text = [&] {
        CString t;
        edit.GetWindowText(t);
        return t;
    };

    InputMethod(edit.m_hWnd, QStringLiteral("ㄱ"));
    InputMethod(edit.m_hWnd, QString(), QStringLiteral("가나"));
    EXPECT_EQ(text(), L"가나");
    InputMethod(edit.m_hWnd, QString(), QStringLiteral("다라"));
    EXPECT_EQ(text(), L"가나다");
    EXPECT_EQ(Read(edit.m_hWnd, GCS_RESULTSTR), L"다라") << "the window reads the whole committed text";

    // Emptied first, so that the full field cannot be the reason why the next commit adds nothing.
    edit.SetWindowText(L"");
    edit.keep = true;
    InputMethod(edit.m_hWnd, QString(), QStringLiteral("마"));
    EXPECT_EQ(text(), L"");
    EXPECT_TRUE(parent.typed.empty()) << "composed text in a field never becomes characters of its parent";
    parent.DestroyWindow();
}
