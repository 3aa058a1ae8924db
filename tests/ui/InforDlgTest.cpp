// The skinned message box: its size from the measured text, its buttons, what it paints, and the answers that
// Enter, Escape, its buttons and the frame's close button give.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageTextButton.h"
#include "ui/InforDlg.h"

namespace {

using namespace ui_testing;
using testing_support::Grab;
using testing_support::RgbAt;
using testing_support::SaveGrab;

// The text's size measured as a person would check it: the box's font, 215 pixels wide, on the screen.
Gdiplus::SizeF Measured(const wchar_t* text) {
    HDC screen = ::GetDC(nullptr);
    Gdiplus::RectF box;
    {
        // The inner block ends the Graphics object before ReleaseDC gives back the device context
        // it draws on.
        Gdiplus::Graphics g(screen);
        // Text wraps at 215 pixels, while the height of 65536 is in effect no limit, so the result
        // holds the full height of long messages.
        g.MeasureString(text, -1, CResManager::GetGlobalGdipFont(L"dotum.12"), Gdiplus::RectF(0, 0, 215, 65536), &box);
    }
    ::ReleaseDC(nullptr, screen);
    return Gdiplus::SizeF(box.Width, box.Height);
}

// Sets the button captions for the length of a test. The destructor clears the whole language
// configuration, not just these two keys, so nothing set here reaches a later test.
class LangTexts {
public:
    LangTexts() {
        GetLangConfig().SetValue(L"lang.ok", L"확인");
        GetLangConfig().SetValue(L"lang.cancel", L"취소");
    }
    ~LangTexts() { GetLangConfig().Clear(); }
};

// Gives the child's rectangle in the parent's client coordinates, the system in which the button
// positions are expected.
CRect ChildRect(CWnd& parent, CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

TEST(InforDlg, SizeFollowsTheMeasuredTextAndButtonsSitUnderIt) {
    TempHome home;
    TestSkin skin(home);
    LangTexts texts;
    res::RegisterProgramResources();
    RecorderWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(RECT{100, 100, 500, 700}));
    struct Case {
        const char* name;
        const wchar_t* text;
        int buttons;
    };
    // The texts cover the ways a height comes about: a single short line, wrapping at the width
    // limit, and explicit line breaks.
    const Case cases[] = {
        {"one line, OK", L"저장했습니다.", INFOR_BTN_OK},
        {"wrapped, OK and Cancel",
         L"대화방을 나가면 대화 내용이 모두 삭제되고 다시 볼 수 없습니다. 정말 나가시겠습니까?", INFOR_BTN_OKCANCEL},
        {"four lines", L"첫째 줄\n둘째 줄\n셋째 줄\n넷째 줄", INFOR_BTN_OKCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Gdiplus::SizeF text = Measured(c.text);
        const int width = static_cast<int>(text.Width + 65);
        // Text lower than 44 pixels gets the fixed height of 136; from 44 on the height grows with
        // it, so 44 gives 150. Fractions are cut off, not rounded.
        const int height = text.Height < 44 ? 136 : static_cast<int>(text.Height + 106);
        CInforDlg box(c.text, c.buttons, &parent, INFOR_ICON_INFO);
        ASSERT_TRUE(box.Create(IDD_INFOR_DLG, &parent));
        CRect window;
        box.GetWindowRect(&window);
        EXPECT_EQ(window.Width(), width);
        EXPECT_EQ(window.Height(), height);
        // The widest box is the 215-pixel wrapping width plus the 65 pixels around the text.
        EXPECT_LE(window.Width(), 280);
        // Centred on the parent.
        EXPECT_EQ(window.left, static_cast<int>(100 + 200 - (text.Width + 65) / 2));
        // The height is halved as a float and only the result is cut: a height of 151 gives 400 -
        // 75.5 = 324.5, so 324. Halving in integers would give 325.
        EXPECT_EQ(window.top, static_cast<int>(100 + 300 - height / 2.0f));

        CRect client;
        box.GetClientRect(&client);
        // Buttons are 29 pixels high and start 34 above the client's bottom, which leaves 5 pixels
        // below them.
        const int top = client.Height() - 34;
        ASSERT_NE(box.m_pOkButton, nullptr);
        // Two buttons are each 78 wide with a 5-pixel gap that ends at the middle. A single button
        // is centred instead, 39 pixels to either side, and the Cancel pointer stays null, so code
        // must test it before use.
        if (c.buttons == INFOR_BTN_OKCANCEL) {
            ASSERT_NE(box.m_pCancelButton, nullptr);
            EXPECT_EQ(ChildRect(box, box.m_pOkButton),
                      CRect(client.Width() / 2 - 83, top, client.Width() / 2 - 5, top + 29));
            EXPECT_EQ(ChildRect(box, box.m_pCancelButton),
                      CRect(client.Width() / 2, top, client.Width() / 2 + 78, top + 29));
            EXPECT_EQ(box.m_pCancelButton->GetDlgCtrlID(), IDCANCEL);
        } else {
            EXPECT_EQ(box.m_pCancelButton, nullptr);
            EXPECT_EQ(ChildRect(box, box.m_pOkButton),
                      CRect(client.Width() / 2 - 39, top, client.Width() / 2 + 39, top + 29));
        }
        EXPECT_EQ(box.m_pOkButton->m_strCaption, L"확인");

        box.ShowWindow(SW_SHOWNOACTIVATE);
        QImage grab = Grab(box.m_hWnd);
        // Subtracting the array start gives the case's index, so the pictures are numbered 0 to 2.
        // This works only because c is a reference into the array.
        SaveGrab(grab, QString("inforbox-%1").arg(&c - cases));
        EXPECT_FALSE(box.m_skinFrame.m_bPaintClient);  // the first client paint hands the client area over
        const int clientTop = 29;
        // The grab covers the whole window, so client positions are shifted by 1 pixel for the
        // left border and 29 for the caption. The probe (25, 32) is the middle of the icon.
        EXPECT_EQ(RgbAt(grab, 1 + 25, clientTop + 32), 0x2C8BBFu);  // the icon at 10, 17, 30 x 30
        EXPECT_EQ(RgbAt(grab, 1 + 5, clientTop + client.Height() - 41), 0xE9E9E9u);
        EXPECT_EQ(RgbAt(grab, 15, 14), 0x2C8BBFu);  // the "title.img" caption picture
        // The text's ink lies in its layout rectangle: from y 27 for one line, else from y 19.
        const int textTop = text.Height < 17 ? 27 : 19;
        // -1 means no ink was found. A box that painted no text then fails the first check below,
        // as -1 is less than 19 or 27.
        int firstInk = -1, lastInk = -1;
        // The scan stays above the button area and starts at x = 50, right of the icon that ends
        // at 40, so neither can be taken for text.
        for (int y = 0; y < client.Height() - 41; ++y) {
            for (int x = 50; x < 50 + static_cast<int>(text.Width); ++x) {
                if (qGray(grab.pixel(1 + x, clientTop + y)) < 160) {
                    if (firstInk < 0)
                        firstInk = y;
                    lastInk = y;
                }
            }
        }
        EXPECT_GE(firstInk, textTop);
        // The extra pixel makes up for the fraction lost when the measured height is cut to an
        // integer.
        EXPECT_LE(lastInk, textTop + static_cast<int>(text.Height) + 1);
        box.DestroyWindow();
    }
    parent.DestroyWindow();
}

// Runs the box modally and does something to it once its loop runs.
int RunAndDo(CInforDlg& box, const std::function<void(CInforDlg&)>& action) {
    // The timer is queued before DoModal blocks and fires once the modal loop runs, so the
    // captured references are still valid. The action must close the box, or DoModal never
    // returns.
    QTimer::singleShot(0, [&] { action(box); });
    return static_cast<int>(box.DoModal());
}

TEST(InforDlg, AnswersOkOnlyFromTheOkButtonOrEnter) {
    TempHome home;
    TestSkin skin(home);
    LangTexts texts;
    res::RegisterProgramResources();
    RecorderWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(RECT{100, 100, 500, 700}));
    MainWindowScope main(&parent);
    auto clickCentre = [](CWnd* button) {
        CRect r;
        button->GetClientRect(&r);
        testing_support::ClickClient(button->m_hWnd, POINT{r.Width() / 2, r.Height() / 2});
    };
    struct Case {
        const char* name;
        int buttons;
        // Runs inside the modal loop. The button pointers are read only then, because the buttons
        // do not exist before the dialog is created.
        std::function<void(CInforDlg&)> action;
        int expected;
    };
    // Escape and the frame's close button give IDCANCEL even in a box that has only OK, so a
    // caller cannot take every answer of such a box for OK.
    const Case cases[] = {
        {"OK button", INFOR_BTN_OKCANCEL, [&](CInforDlg& b) { clickCentre(b.m_pOkButton); }, IDOK},
        {"Cancel button", INFOR_BTN_OKCANCEL, [&](CInforDlg& b) { clickCentre(b.m_pCancelButton); }, IDCANCEL},
        {"Enter", INFOR_BTN_OKCANCEL, [](CInforDlg& b) { testing_support::Key(b.m_hWnd, Qt::Key_Return, "\r"); }, IDOK},
        {"Escape with one button", INFOR_BTN_OK,
         [](CInforDlg& b) { testing_support::Key(b.m_hWnd, Qt::Key_Escape, "\x1b"); }, IDCANCEL},
        {"close button of the frame", INFOR_BTN_OK,
         [](CInforDlg& b) {
             CRect w;
             b.GetWindowRect(&w);
             // The close rectangle counts from the window's top-left corner, caption included. It
             // is therefore added to the window's origin and not converted from client
             // coordinates.
             const CRect close = b.m_skinFrame.m_closeRect;
             POINT p{w.left + (close.left + close.right) / 2, w.top + (close.top + close.bottom) / 2};
             testing_support::Mouse(b.m_hWnd, QEvent::MouseButtonPress, p, Qt::LeftButton);
             testing_support::Mouse(b.m_hWnd, QEvent::MouseButtonRelease, p, Qt::LeftButton);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInforDlg box(L"계속하시겠습니까?", c.buttons, &parent, INFOR_ICON_QUESTION);
        EXPECT_EQ(RunAndDo(box, c.action), c.expected);
    }
}

TEST(InforDlg, SkinColourTitleIsText) {
    TempHome home;
    TestSkin skin(home);
    res::RegisterProgramResources();
    // The colour mode has to be on before the box is constructed: the title bitmap is checked
    // below before Create has made any window.
    CSkinMngr::GetInstance()->m_bUseSkinColor = true;
    CSkinMngr::GetInstance()->m_skinColor = 0xFF3A7BD5;
    CInforDlg box(L"로그아웃 되었습니다.", INFOR_BTN_OK, nullptr, INFOR_ICON_STOP);
    ASSERT_NE(box.m_skinFrame.m_pTitleBitmap, nullptr);
    EXPECT_FLOAT_EQ(box.m_skinFrame.m_titleRect.Y, 8);  // a 12-pixel main font
    ASSERT_TRUE(box.Create(IDD_INFOR_DLG, nullptr));
    box.ShowWindow(SW_SHOWNOACTIVATE);
    SaveGrab(Grab(box.m_hWnd), "inforbox-skincolour");
    // No parent: centred in the work area.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CRect window;
    box.GetWindowRect(&window);
    // One pixel of tolerance covers the halving of odd sizes.
    EXPECT_NEAR(window.CenterPoint().x, (work.left + work.right) / 2, 1);
    box.DestroyWindow();
    // The skin manager is a singleton that outlives this test, so the flag is switched off again
    // for the tests that follow.
    CSkinMngr::GetInstance()->m_bUseSkinColor = false;
}

}  // namespace
