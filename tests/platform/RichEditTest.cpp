// The rich edit control: positions that count pictures and paragraph breaks as one, the window text with a space for
// each picture, the object API, typed characters passing the window's handler first, its limit, its change
// notices (only with ENM_CHANGE, reflected to the control) and its text-only clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextEdit>

#include "platform/gdi/Gdi.h"
#include "platform/windows/RichEdit.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::Key;

// A box whose window refuses the character 'x' before the control sees it.
class RefusingBox : public CRichEditCtrl {
public:
    int reflectedChanges = 0;

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags) {
        if (ch != L'x')
            CRichEditCtrl::OnChar(ch, repeat, flags);
    }
    afx_msg void OnChange() { ++reflectedChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RefusingBox, CRichEditCtrl)
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

struct Host {
    CWnd parent;
    RefusingBox box;
    Host() {
        parent.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr);
        box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 280, 150), &parent,
                   7);
        box.SetFocus();
    }
    ~Host() { parent.DestroyWindow(); }
    CString Text() {
        CString text;
        box.GetWindowText(text);
        return text;
    }
    void Type(const QString& text) {
        for (QChar ch : text) {
            if (ch == QLatin1Char('\n'))
                Key(box.m_hWnd, Qt::Key_Return, QStringLiteral("\r"));
            else
                Key(box.m_hWnd, Qt::Key_A, QString(ch));
        }
    }
};

HBITMAP WhiteBitmap() {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 27, 27);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

std::vector<std::pair<LONG, DWORD_PTR>> Objects(CRichEditCtrl& box) {
    std::vector<std::pair<LONG, DWORD_PTR>> objects;
    for (int i = 0; i < box.GetObjectCount(); ++i) {
        RICHEDITOBJECT object{-1, 0};
        EXPECT_TRUE(box.GetObjectInfo(i, object));
        objects.emplace_back(object.cp, object.user);
    }
    return objects;
}

}  // namespace

TEST(RichEdit, PicturesAndParagraphBreaksAreOnePositionEachAndPicturesReadAsSpaces) {
    Host h;
    HBITMAP bitmap = WhiteBitmap();
    h.box.SetWindowText(L"ab\r\ncd");
    h.box.SetSel(1, 1);
    ASSERT_TRUE(h.box.InsertPicture(bitmap, 11));
    h.box.SetSel(0, -1);
    h.box.SetSel(-1, 0);  // the selection collapses to its end, after "d"
    long start = 0, end = 0;
    h.box.GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);
    ASSERT_TRUE(h.box.InsertPicture(bitmap, 22));
    ::DeleteObject(bitmap);  // the control keeps its own copy
    h.Type(QStringLiteral("e"));
    EXPECT_EQ(h.Text(), L"a b\r\ncd e");
    EXPECT_EQ(Objects(h.box), (std::vector<std::pair<LONG, DWORD_PTR>>{{1, 11}, {6, 22}}));
    // Text typed right after a picture is text: still two objects.
    EXPECT_EQ(h.box.GetObjectCount(), 2);

    h.box.SetSel(0, 2);
    EXPECT_EQ(h.box.GetSelectionType(), SEL_TEXT | SEL_OBJECT);
    h.box.SetSel(3, 3);
    EXPECT_EQ(h.box.GetSelectionType(), SEL_EMPTY);
    h.box.SetSel(0, -1);
    EXPECT_EQ(h.box.GetSelectionType(), SEL_TEXT | SEL_MULTICHAR | SEL_OBJECT | SEL_MULTIOBJECT);

    // Replacing a range that holds a picture takes the picture with it.
    h.box.SetSel(0, 3);
    h.box.ReplaceSel(L"Z\r\nY", TRUE);
    EXPECT_EQ(h.Text(), L"Z\r\nY\r\ncd e");
    EXPECT_EQ(Objects(h.box), (std::vector<std::pair<LONG, DWORD_PTR>>{{6, 22}}));

    // A character beyond the basic plane is one position too, as it is one character of the window text.
    bitmap = WhiteBitmap();
    h.box.SetWindowText(L"\U0001F600a");
    h.box.SetSel(2, 2);
    ASSERT_TRUE(h.box.InsertPicture(bitmap, 33));
    ::DeleteObject(bitmap);
    EXPECT_EQ(h.Text(), L"\U0001F600a ");
    EXPECT_EQ(Objects(h.box), (std::vector<std::pair<LONG, DWORD_PTR>>{{2, 33}}));
    h.box.SetSel(1, 3);
    h.box.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

TEST(RichEdit, TypedCharactersPassTheWindowFirstAndStopAtTheLimit) {
    Host h;
    h.Type(QStringLiteral("axb\nc"));
    EXPECT_EQ(h.Text(), L"ab\r\nc");
    h.box.LimitText(6);
    h.Type(QStringLiteral("defg"));
    EXPECT_EQ(h.Text(), L"ab\r\ncde");
    // Taking a character back adds nothing, so the limit lets it through.
    Key(h.box.m_hWnd, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(h.Text(), L"ab\r\ncd");
}

TEST(RichEdit, ReportsChangesOnlyWithTheChangeMaskAndReflectsThemToTheControl) {
    Host h;
    h.Type(QStringLiteral("a"));
    EXPECT_EQ(h.box.reflectedChanges, 0);
    h.box.SetEventMask(ENM_CHANGE | ENM_KEYEVENTS);
    EXPECT_EQ(h.box.GetEventMask(), DWORD(ENM_CHANGE | ENM_KEYEVENTS));
    h.Type(QStringLiteral("b"));
    EXPECT_EQ(h.box.reflectedChanges, 1);
    h.box.SetWindowText(L"ab");  // the same text: no change
    EXPECT_EQ(h.box.reflectedChanges, 1);
    h.box.SetSel(1, 1);
    h.box.ReplaceSel(L"", FALSE);  // nothing replaced by nothing
    EXPECT_EQ(h.box.reflectedChanges, 1);
    h.box.SetWindowText(L"");
    EXPECT_EQ(h.box.reflectedChanges, 2);
}

TEST(RichEdit, ClipboardCarriesTextOnlyAndDropsCanBeRefused) {
    Host h;
    HBITMAP bitmap = WhiteBitmap();
    h.box.SetWindowText(L"a");
    h.box.SetSel(-1, -1);
    h.box.InsertPicture(bitmap, 5);
    ::DeleteObject(bitmap);
    h.box.SetSel(0, -1);
    h.box.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a "));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasImage());
    EXPECT_FALSE(data->hasHtml());

    auto* rich = new QMimeData();
    rich->setHtml(QStringLiteral("<b>b</b><img src=\"x.png\">"));
    rich->setText(QStringLiteral("b\nc"));
    QGuiApplication::clipboard()->setMimeData(rich);
    h.box.SetSel(-1, -1);
    Key(h.box.m_hWnd, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(h.Text(), L"a b\r\nc");
    EXPECT_EQ(h.box.GetObjectCount(), 1);

    auto* edit = qobject_cast<QTextEdit*>(platform::detail::FindLive(h.box.m_hWnd)->control);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->viewport()->acceptDrops());
    EXPECT_EQ(RevokeDragDrop(h.box.m_hWnd), S_OK);
    EXPECT_FALSE(edit->acceptDrops());
    EXPECT_FALSE(edit->viewport()->acceptDrops());
}
