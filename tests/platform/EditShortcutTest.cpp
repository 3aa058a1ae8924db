// The standard editing keys of every kind of edit control (single-line, password, multi-line, rich edit) work by the
// key's place on every layout: Ctrl with the key at the place of A selects all, C copies, X cuts, V pastes, Z undoes
// and Y (or Shift with Z) redoes, on a Russian or a Greek layout as on the US one.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <string>

#include "tests/platform/EditFieldTesting.h"
#include "tests/support/WindowTesting.h"

namespace {

using edit_testing::Kind;
using testing_support::Key;
using testing_support::KeyAt;

const Kind kKinds[] = {Kind::Line, Kind::Password, Kind::Multi, Kind::Rich};

// A letter key of the US layout as three layouts report it: the XKB key code of its place, and the toolkit's key
// and text of the Russian and Greek letters there.
struct Letter {
    char us;
    quint32 keycode;
    int russianKey;
    const char* russian;
    int greekKey;
    const char* greek;
};
const Letter kA{'A', 38, 0x424, "ф", 0x391, "α"};
const Letter kC{'C', 54, 0x421, "с", 0x3A8, "ψ"};
const Letter kX{'X', 53, 0x427, "ч", 0x3A7, "χ"};
const Letter kV{'V', 55, 0x41C, "м", 0x3A9, "ω"};
const Letter kZ{'Z', 52, 0x42F, "я", 0x396, "ζ"};
const Letter kY{'Y', 29, 0x41D, "н", 0x3A5, "υ"};

enum class Layout { Us, Russian, Greek };
const Layout kLayouts[] = {Layout::Us, Layout::Russian, Layout::Greek};

const char* NameOf(Layout layout) {
    return layout == Layout::Us ? "US layout" : layout == Layout::Russian ? "Russian layout" : "Greek layout";
}

// The field with the keys pressed on it and what the test reads of it.
class Field : public edit_testing::EditField {
public:
    using EditField::EditField;

    // Ctrl (and Shift) with the key at the letter's place, as the layout reports it; then Ctrl let go.
    void Press(const Letter& letter, Layout layout, bool shift = false) const {
        const Qt::KeyboardModifiers modifiers = Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (layout == Layout::Us) {
            const QChar control(QLatin1Char(letter.us).unicode() - 'A' + 1);
            KeyAt(hwnd, letter.keycode, Qt::Key_A + (letter.us - 'A'), QString(control), modifiers);
        } else if (layout == Layout::Russian) {
            KeyAt(hwnd, letter.keycode, letter.russianKey, QString::fromUtf8(letter.russian), modifiers);
        } else {
            KeyAt(hwnd, letter.keycode, letter.greekKey, QString::fromUtf8(letter.greek), modifiers);
        }
        Key(hwnd, Qt::Key_Control);
    }
    void SetText(const wchar_t* text) const {
        ::SetWindowTextW(hwnd, text);
        ::SendMessageW(hwnd, EM_EMPTYUNDOBUFFER, 0, 0);
    }
    std::wstring Text() const {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(hwnd, buffer, 256);
        return buffer;
    }
    std::pair<int, int> Selection() const {
        DWORD start = 0, end = 0;
        ::SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {int(start), int(end)};
    }
    void Select(int start, int end) const { ::SendMessageW(hwnd, EM_SETSEL, WPARAM(start), LPARAM(end)); }
};

std::wstring Clipboard() {
    return QGuiApplication::clipboard()->text().toStdWString();
}

void SetClipboard(const wchar_t* text) {
    QGuiApplication::clipboard()->setText(QString::fromWCharArray(text));
}

}  // namespace

TEST(EditShortcuts, CtrlWithTheKeyAtThePlaceOfASelectsAllInEveryEditOnEveryLayout) {
    const wchar_t* text = L"abc 가나 def";
    const int length = int(std::wstring(text).size());
    for (const Kind kind : kKinds) {
        Field field(kind);
        for (Layout layout : kLayouts) {
            SCOPED_TRACE(testing::Message() << edit_testing::NameOf(kind) << ", " << NameOf(layout));
            field.SetText(text);
            field.Select(2, 2);
            field.Press(kA, layout);
            EXPECT_EQ(field.Text(), text) << "nothing typed";
            EXPECT_EQ(field.Selection(), std::make_pair(0, length));
            // The caret is at the end and the selection anchored at the start, as select-all leaves them.
            Key(field.hwnd, Qt::Key_Left, QString(), Qt::ShiftModifier);
            EXPECT_EQ(field.Selection(), std::make_pair(0, length - 1));
        }
    }
}

TEST(EditShortcuts, CopyCutPasteUndoAndRedoGoByTheKeysPlaceOnEveryLayout) {
    const wchar_t* text = L"hello 세상";
    for (const Kind kind : kKinds) {
        Field field(kind);
        const bool password = kind == Kind::Password;
        // A hidden password is never copied nor cut.
        const std::wstring afterCut = password ? text : L" 세상";
        // What the field's own undo makes of a paste over all of it (a password field's only empties it).
        field.SetText(afterCut.c_str());
        field.Select(0, -1);
        SetClipboard(L"bye");
        ::SendMessageW(field.hwnd, WM_PASTE, 0, 0);
        ::SendMessageW(field.hwnd, WM_UNDO, 0, 0);
        const std::wstring undone = field.Text();
        ::SendMessageW(field.hwnd, EM_REDO, 0, 0);
        const std::wstring redone = field.Text();
        if (!password) {
            EXPECT_EQ(undone, afterCut) << edit_testing::NameOf(kind);
            EXPECT_EQ(redone, L"bye") << edit_testing::NameOf(kind);
        }
        for (Layout layout : kLayouts) {
            SCOPED_TRACE(testing::Message() << edit_testing::NameOf(kind) << ", " << NameOf(layout));
            field.SetText(text);

            SetClipboard(L"before");
            field.Select(0, 5);
            field.Press(kC, layout);
            EXPECT_EQ(Clipboard(), password ? L"before" : L"hello") << "copy";

            SetClipboard(L"before");
            field.Press(kX, layout);
            EXPECT_EQ(Clipboard(), password ? L"before" : L"hello") << "cut";
            EXPECT_EQ(field.Text(), afterCut) << "cut";

            SetClipboard(L"bye");
            field.Select(0, -1);
            field.Press(kV, layout);
            EXPECT_EQ(field.Text(), L"bye") << "paste";

            field.Press(kZ, layout);
            EXPECT_EQ(field.Text(), undone) << "undo";
            field.Press(kY, layout);
            EXPECT_EQ(field.Text(), redone) << "redo with Ctrl+Y";
            field.Press(kZ, layout);
            field.Press(kZ, layout, true);
            EXPECT_EQ(field.Text(), redone) << "redo with Ctrl+Shift+Z";
        }
    }
}
