// The drop-down list: one row high whatever rectangle it is made with, entries read back as added, the prefix
// and exact searches from a start entry round to the beginning, and only a person's choice reported to the parent.
#include <gtest/gtest.h>

#include <QComboBox>

#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/ComboBox.h"
#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"

namespace {

class ComboHost : public CWnd {
public:
    std::vector<WORD> notices;
    BOOL CreateHost() {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 300, nullptr,
                        nullptr);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 7)
            notices.push_back(HIWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

}  // namespace

TEST(ComboBox, ListsSearchesAndReportsOnlyAPersonsChoice) {
    ComboHost host;
    ASSERT_TRUE(host.CreateHost());
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 150, 210), &host, 7));
    CRect window;
    combo.GetWindowRect(&window);
    EXPECT_EQ(window.Height(), 21) << "the open list is not part of the window";

    for (const wchar_t* name : {L"보벨", L"소리1", L"소리2", L"소리10", L"Apple", L"apricot"})
        combo.AddString(name);
    EXPECT_EQ(combo.GetCount(), 6);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    CString text;
    combo.GetLBText(3, text);
    EXPECT_EQ(text.str(), L"소리10");
    combo.GetLBText(6, text);
    EXPECT_TRUE(text.IsEmpty());

    struct Case {
        int start;
        const wchar_t* text;
        bool exact;
        int found;
    };
    const Case cases[] = {
        {-1, L"소리", false, 1},                               // the first entry that begins with it
        {1, L"소리", false, 2},                                // after the start entry
        {3, L"소리", false, 1},                                // round to the beginning
        {-1, L"소리1", true, 1},                               // exact: not "소리10"
        {1, L"소리1", false, 3},      {-1, L"APR", false, 5},  // case does not matter
        {-1, L"없음", false, CB_ERR}, {-1, L"", false, 0},     // every entry begins with nothing
    };
    for (const Case& c : cases) {
        const int found = c.exact ? combo.FindStringExact(c.start, c.text) : combo.FindString(c.start, c.text);
        EXPECT_EQ(found, c.found) << c.start << " " << platform::WideToUtf8(c.text);
    }

    EXPECT_EQ(combo.SetCurSel(3), 3);
    EXPECT_EQ(combo.GetCurSel(), 3);
    EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_TRUE(host.notices.empty()) << "the program's own choices are not reported";

    auto* box = qobject_cast<QComboBox*>(platform::detail::FindLive(combo.m_hWnd)->control);
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(4);
    emit box->activated(4);  // as the open list reports a click on an entry
    EXPECT_EQ(host.notices, std::vector<WORD>{CBN_SELCHANGE});
    EXPECT_EQ(combo.GetCurSel(), 4);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}
