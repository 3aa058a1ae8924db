// What a person does in an edit control (single-line, password, multi-line, rich edit) stays between grapheme
// clusters in sentences whose script made the toolkit stop inside surrogate pairs and joiner sequences: the arrow
// keys, Shift selection, clicks, drags and drops, Delete, typed and composed text never leave half a character.
// Positions the program sets name whole characters.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/base/TextBoundaries.h"
#include "platform/windows/WindowInternal.h"
#include "tests/platform/EditFieldTesting.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::InputMethod;
using testing_support::Key;

using edit_testing::Kind;
using edit_testing::NameOf;

// Each sentence holds a script that made the toolkit's boundary finder stop inside surrogate pairs, and one emoji,
// which starts at the unit emoji.
struct Sentence {
    const char16_t* text;
    int emoji;
    const char* what;
};
const Sentence kSentences[] = {
    {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \U0001F600 \u0E04\u0E23\u0E31\u0E1A", 7, "Thai, an emoji"},
    {u"\u0928\u092E\u0938\u094D\u0924\u0947 \U0001F44D\U0001F3FD", 7, "Devanagari, a skin tone"},
    {u"\uC548\uB155 \u0E01 \U0001F1F0\U0001F1F7", 5, "Hangul and Thai, a flag"},
    {u"Hi \u0E01 \U0001F468\u200D\U0001F469\u200D\U0001F467!", 5, "Latin and Thai, a family"},
    {u"\u0E01 1\uFE0F\u20E3 x", 2, "Thai, a keycap"},
};

// Texts are compared as UTF-16, which a failure prints unit by unit.
using Text = std::u16string;

// The caret stops of the text: 0 and the end of every cluster.
std::vector<int> Boundaries(const Text& text) {
    std::vector<int> stops{0};
    for (std::size_t end : platform::GraphemeEndsUtf16(text))
        stops.push_back(static_cast<int>(end));
    return stops;
}

int ClusterEnd(const Text& text, int start) {
    return static_cast<int>(platform::GraphemeEndUtf16(text, static_cast<std::size_t>(start)));
}

Text Clipboard() {
    return QGuiApplication::clipboard()->text().toStdU16String();
}

struct Caret {
    int anchor;
    int position;
};

// The field with what the test reads of its widget, in UTF-16 units.
class Field : public edit_testing::EditField {
public:
    using EditField::EditField;

    QWidget* Widget() const { return platform::detail::FindLive(hwnd)->control; }
    QLineEdit* Line() const { return qobject_cast<QLineEdit*>(Widget()); }
    QTextEdit* Rich() const { return qobject_cast<QTextEdit*>(Widget()); }
    QPlainTextEdit* Plain() const { return qobject_cast<QPlainTextEdit*>(Widget()); }

    void SetText(const char16_t* text) const {
        ::SetWindowTextW(hwnd, QString::fromUtf16(text).toStdWString().c_str());
    }
    Text Shown() const {
        return (Line() ? Line()->text() : Rich() ? Rich()->toPlainText() : Plain()->toPlainText()).toStdU16String();
    }

    Caret Read() const {
        if (QLineEdit* line = Line()) {
            const int cursor = line->cursorPosition();
            if (!line->hasSelectedText())
                return {cursor, cursor};
            return {cursor == line->selectionStart() ? line->selectionEnd() : line->selectionStart(), cursor};
        }
        const QTextCursor c = Rich() ? Rich()->textCursor() : Plain()->textCursor();
        return {c.anchor(), c.position()};
    }

    // Puts the caret at a unit directly, as a starting point.
    void PlaceCaret(int unit) const {
        if (QLineEdit* line = Line()) {
            line->setCursorPosition(unit);
            return;
        }
        QTextCursor c = Rich() ? Rich()->textCursor() : Plain()->textCursor();
        c.setPosition(unit);
        Rich() ? Rich()->setTextCursor(c) : Plain()->setTextCursor(c);
    }

    // Where the widget draws its caret at a unit, on the screen.
    QRect CaretOnScreen(int unit) const {
        PlaceCaret(unit);
        const QRect r = Widget()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return QRect(Widget()->mapToGlobal(r.topLeft()), r.size());
    }

    // A mouse event where the display server delivers it: to the widget under the pointer, a text edit's viewport.
    void Mouse(QEvent::Type type, QPoint global, Qt::MouseButtons buttons) const {
        QWidget* receiver = Line() ? Widget() : static_cast<QAbstractScrollArea*>(Widget())->viewport();
        QMouseEvent e(type, QPointF(receiver->mapFromGlobal(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &e);
    }

    // Text dragged in from elsewhere and dropped at the point.
    void Drop(const QString& text, QPoint global) const {
        QWidget* receiver = Line() ? Widget() : static_cast<QAbstractScrollArea*>(Widget())->viewport();
        const QPoint at = receiver->mapFromGlobal(global);
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &drop);
    }
};

// The caret's positions from where it is, pressing the key until it reaches the unit (or stops moving).
std::vector<int> Walk(const Field& field, int key, Qt::KeyboardModifiers modifiers, int until) {
    std::vector<int> seen{field.Read().position};
    for (int presses = 0; presses < 64 && seen.back() != until; ++presses) {
        Key(field.hwnd, key, QString(), modifiers);
        seen.push_back(field.Read().position);
        if (seen.back() == seen[seen.size() - 2])
            break;
    }
    return seen;
}

const Kind kAllKinds[] = {Kind::Line, Kind::Password, Kind::Multi, Kind::Rich};
const Kind kTextKinds[] = {Kind::Line, Kind::Multi, Kind::Rich};

// Runs the check on every sentence, set as the text of a field of each of the kinds.
template <std::size_t N, class Check>
void ForEachSentence(const Kind (&kinds)[N], Check check) {
    for (Kind kind : kinds) {
        Field field(kind);
        for (const Sentence& sentence : kSentences) {
            SCOPED_TRACE(testing::Message() << NameOf(kind) << ", " << sentence.what);
            field.SetText(sentence.text);
            check(field, sentence, field.Shown());
        }
    }
}

}  // namespace

TEST(ClusterCaret, RightThenLeftStopsOnEveryClusterBoundaryAndNowhereElse) {
    ForEachSentence(kAllKinds, [](Field& field, const Sentence&, const Text& text) {
        const std::vector<int> stops = Boundaries(text);
        field.PlaceCaret(0);
        EXPECT_EQ(Walk(field, Qt::Key_Right, Qt::NoModifier, static_cast<int>(text.size())), stops);
        EXPECT_EQ(Walk(field, Qt::Key_Left, Qt::NoModifier, 0), std::vector<int>(stops.rbegin(), stops.rend()));
    });
}

TEST(ClusterCaret, ShiftRightSelectsAndCopiesWholeClusters) {
    ForEachSentence(kTextKinds, [](Field& field, const Sentence&, const Text& text) {
        field.PlaceCaret(0);
        for (int stop : Boundaries(text)) {
            if (stop == 0)
                continue;
            Key(field.hwnd, Qt::Key_Right, QString(), Qt::ShiftModifier);
            EXPECT_EQ(field.Read().anchor, 0);
            EXPECT_EQ(field.Read().position, stop);
            Key(field.hwnd, Qt::Key_C, QString(), Qt::ControlModifier);
            EXPECT_EQ(Clipboard(), text.substr(0, stop));
        }
    });
}

TEST(ClusterCaret, AClickADragOrADropInsideAnEmojiLandsOnItsNearerEdge) {
    ForEachSentence(kTextKinds, [](Field& field, const Sentence& sentence, const Text& text) {
        const int start = sentence.emoji;
        const int end = ClusterEnd(text, start);
        const QRect left = field.CaretOnScreen(start);
        const QRect right = field.CaretOnScreen(end);
        const QPoint textStart = field.CaretOnScreen(0).center();
        field.PlaceCaret(static_cast<int>(text.size()));
        ASSERT_GT(right.center().x() - left.center().x(), 4) << "the emoji is drawn";
        auto inside = [&](double part) {
            return QPoint(left.center().x() + qRound(part * (right.center().x() - left.center().x())),
                          left.center().y());
        };
        struct Gesture {
            const char* what;
            QPoint from;
            QPoint to;
            int anchor;
            int position;
        };
        const Gesture gestures[] = {
            {"a click on its right half", inside(0.6), inside(0.6), end, end},
            {"a click on its left half", inside(0.4), inside(0.4), start, start},
            {"a drag from the text's start to its right half", textStart, inside(0.6), 0, end},
        };
        for (const Gesture& gesture : gestures) {
            SCOPED_TRACE(gesture.what);
            field.Mouse(QEvent::MouseButtonPress, gesture.from, Qt::LeftButton);
            field.Mouse(QEvent::MouseMove, gesture.to, Qt::LeftButton);
            field.Mouse(QEvent::MouseButtonRelease, gesture.to, Qt::NoButton);
            EXPECT_EQ(field.Read().anchor, gesture.anchor);
            EXPECT_EQ(field.Read().position, gesture.position);
        }
        // Text dropped on its right half goes in after it.
        field.Drop(QStringLiteral("D"), inside(0.6));
        Text dropped = text;
        dropped.insert(end, u"D");
        EXPECT_EQ(field.Shown(), dropped);
    });
}

TEST(ClusterCaret, DeleteTakesTheWholeEmojiAndUndoBringsItBackWhileBackspaceTakesOneCharacter) {
    ForEachSentence(kTextKinds, [](Field& field, const Sentence& sentence, const Text& text) {
        const int start = sentence.emoji;
        const int end = ClusterEnd(text, start);

        field.PlaceCaret(start);
        Key(field.hwnd, Qt::Key_Delete);
        EXPECT_EQ(field.Shown(), text.substr(0, start) + text.substr(end));
        EXPECT_EQ(field.Read().position, start);
        Key(field.hwnd, Qt::Key_Z, QString(), Qt::ControlModifier);
        EXPECT_EQ(field.Shown(), text);

        // Backspace takes back the last character typed, which may be one of several in a cluster.
        field.PlaceCaret(end);
        Key(field.hwnd, Qt::Key_Backspace, QStringLiteral("\b"));
        const int last = QChar::isLowSurrogate(text[end - 1]) ? 2 : 1;
        EXPECT_EQ(field.Shown(), text.substr(0, end - last) + text.substr(end));
    });
}

TEST(ClusterCaret, TypedAndComposedTextGoesInBetweenClustersAfterTheCaretMoved) {
    ForEachSentence(kTextKinds, [](Field& field, const Sentence& sentence, const Text& text) {
        const std::vector<int> stops = Boundaries(text);
        // Left from the end as many times as there are clusters from the emoji on: the caret is before it.
        const auto clusters = static_cast<int>(stops.end() - std::find(stops.begin(), stops.end(), sentence.emoji) - 1);
        field.PlaceCaret(static_cast<int>(text.size()));
        for (int i = 0; i < clusters; ++i)
            Key(field.hwnd, Qt::Key_Left);
        Key(field.hwnd, Qt::Key_X, QStringLiteral("X"));
        Text typed = text;
        typed.insert(sentence.emoji, u"X");
        EXPECT_EQ(field.Shown(), typed);

        // The composition is the input method's: nothing moves while it runs, and the result goes in whole.
        InputMethod(field.hwnd, QStringLiteral("\u314E"));
        InputMethod(field.hwnd, QStringLiteral("\uD558"));
        EXPECT_EQ(field.Shown(), typed);
        EXPECT_EQ(field.Read().position, sentence.emoji + 1);
        InputMethod(field.hwnd, QString(), QStringLiteral("\uD55C"));
        typed.insert(sentence.emoji + 1, u"\uD55C");
        EXPECT_EQ(field.Shown(), typed);
        EXPECT_EQ(field.Read().position, sentence.emoji + 2);
    });
}

TEST(ClusterCaret, ProgramSelectionsOfAnEditCountWholeCharactersAndLineBreaksAsTwo) {
    struct Case {
        Kind kind;
        const wchar_t* text;
        int start;
        int end;
        const char16_t* selected;
    };
    const Case cases[] = {
        {Kind::Line, L"\U0001F600\u0E01\U0001F600x", 2, 3, u"\U0001F600"},
        {Kind::Line, L"\U0001F600\u0E01\U0001F600x", 1, -1, u"\u0E01\U0001F600x"},
        {Kind::Multi, L"a\r\n\U0001F600b\r\nc", 3, 4, u"\U0001F600"},
        {Kind::Multi, L"a\r\n\U0001F600b\r\nc", 4, 7, u"b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.kind) << " " << c.start << ".." << c.end);
        Field field(c.kind);
        ::SetWindowTextW(field.hwnd, c.text);
        ::SendMessageW(field.hwnd, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        ::SendMessageW(field.hwnd, WM_COPY, 0, 0);
        EXPECT_EQ(Clipboard(), Text(c.selected));
        DWORD start = 0, end = 0;
        ::SendMessageW(field.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(static_cast<int>(start), c.start);
        EXPECT_EQ(static_cast<int>(end), c.end < 0 ? static_cast<int>(std::wcslen(c.text)) : c.end);
    }
}
