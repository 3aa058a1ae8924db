// What a person does in an edit control (single-line, password, multi-line, rich edit) stays between grapheme
// clusters in sentences whose script made the toolkit stop inside surrogate pairs and joiner sequences: the arrow
// keys, Shift selection, clicks, drags and drops, Delete, typed and composed text never leave half a character.
// Positions the program sets name whole characters. Through a chain of conjuncts, which the toolkit takes as one
// syllable however long, the arrows step one cluster at a time in either direction; real words keep their stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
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
#include <QTextLayout>

#include "platform/base/TextBoundaries.h"
#include "platform/windows/WindowInternal.h"
#include "tests/platform/EditFieldTesting.h"
#include "tests/support/SyllableChains.h"
#include "tests/support/TestFonts.h"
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
    void SetText(const Text& text) const { SetText(text.c_str()); }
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

namespace {

// A chain as a peer may paste it into the input box: about 400 units, far longer than any cluster a script makes.
std::vector<std::pair<std::string, Text>> Chains(std::size_t units) {
    std::vector<std::pair<std::string, Text>> chains;
    for (const char* name : testing_support::kChainsOfEachJoin) {
        const testing_support::SyllableChain& chain = testing_support::SyllableChainNamed(name);
        chains.emplace_back(chain.name,
                            QString::fromStdWString(testing_support::ChainOf(chain, units)).toStdU16String());
    }
    return chains;
}

// Whether the toolkit's own arrow keys would step over the whole text at once: its stops come from syllables, and
// a chain of conjuncts joined by a joiner or a virama is one syllable to it, however long.
bool OneSyllableToTheToolkit(const Text& text, const QFont& font) {
    return QTextLayout(QString::fromStdU16String(text), font).nextCursorPosition(0) == static_cast<int>(text.size());
}

// Real lines of the scripts that build syllables across clusters: the C library's names of months and days, and
// words that Sinhala and Devanagari write with a joiner.
std::vector<std::pair<std::string, Text>> RealLines() {
    std::vector<std::pair<std::string, Text>> lines;
    for (const char* locale : {"si_LK", "hi_IN", "te_IN", "bo_CN", "my_MM", "km_KH"}) {
        std::wstring line;
        for (const std::wstring& name : testing_support::LocaleNames(QString::fromLatin1(locale)))
            line += (line.empty() ? L"" : L" ") + name;
        lines.emplace_back(locale, QString::fromStdWString(line).toStdU16String());
    }
    lines.emplace_back("Sinhala joiner conjuncts",
                       u"\u0DC1\u0DCA\u200D\u0DBB\u0DD3 \u0DBD\u0D82\u0D9A\u0DCF\u0DC0 "
                       u"\u0D9A\u0DCA\u200D\u0DBB\u0DB8\u0DBA \u0DAF\u0DCA\u200D\u0DBB"
                       u"\u0DC0\u0DCA\u200D\u0DBA");
    lines.emplace_back("Devanagari joiner conjuncts",
                       u"\u0915\u094D\u200D\u0937\u092E\u093E \u0926\u0930\u094D\u200D"
                       u"\u092F\u093E \u0915\u0930\u094D\u200D\u0939\u093E\u0921 \u0935"
                       u"\u093E\u0919\u094D\u200C\u092E\u092F");
    return lines;
}

// The caret's stops in real text, as the arrow keys have always made them: the toolkit's own stops, one cluster
// wide or a whole syllable, where one inside a cluster goes on to that cluster's edge the way the key moved.
std::vector<int> ToolkitStops(const Text& text, const QFont& font, bool forward) {
    const QTextLayout layout(QString::fromStdU16String(text), font);
    std::vector<int> stops{forward ? 0 : static_cast<int>(text.size())};
    for (;;) {
        int next = forward ? layout.nextCursorPosition(stops.back()) : layout.previousCursorPosition(stops.back());
        if (next == stops.back())
            return stops;
        const auto start = static_cast<int>(platform::GraphemeStartUtf16(text, static_cast<std::size_t>(next)));
        if (start != next)
            next = forward ? ClusterEnd(text, next) : start;
        stops.push_back(next);
    }
}

// The text's start and end as a person reaches them: Home and End in a single line, Ctrl with them where lines wrap.
void ToStart(const Field& field) {
    Key(field.hwnd, Qt::Key_Home, QString(), field.Line() ? Qt::NoModifier : Qt::ControlModifier);
}
void ToEnd(const Field& field) {
    Key(field.hwnd, Qt::Key_End, QString(), field.Line() ? Qt::NoModifier : Qt::ControlModifier);
}

// The caret's positions from where it is, pressing the key until the caret stops moving.
std::vector<int> WalkAll(const Field& field, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    std::vector<int> seen{field.Read().position};
    for (std::size_t presses = 0; presses <= field.Shown().size(); ++presses) {
        Key(field.hwnd, key, QString(), modifiers);
        if (field.Read().position == seen.back())
            break;
        seen.push_back(field.Read().position);
    }
    return seen;
}

const Kind kInputBoxKinds[] = {Kind::Line, Kind::Multi, Kind::Rich};

// Runs the check on every chain that the toolkit takes as one syllable, set as the text of a field of each kind.
template <class Check>
void ForEachOneSyllableChain(std::size_t units, Check check) {
    for (Kind kind : kInputBoxKinds) {
        Field field(kind);
        for (const auto& [what, text] : Chains(units)) {
            if (!OneSyllableToTheToolkit(text, field.Widget()->font()))
                continue;
            SCOPED_TRACE(testing::Message() << NameOf(kind) << ", " << what << " chain of " << text.size());
            field.SetText(text);
            check(field, text, Boundaries(text));
        }
    }
}

}  // namespace

TEST(ClusterCaret, ArrowsStepThroughAChainByItsClustersAndThroughRealWordsAsBefore) {
    const std::vector<std::pair<std::string, Text>> lines = RealLines();
    ASSERT_FALSE(lines.front().second.empty()) << "run scripts/test-data";
    int oneSyllable = 0;
    for (Kind kind : kInputBoxKinds) {
        Field field(kind);
        const QFont font = field.Widget()->font();
        for (const auto& [what, text] : Chains(400)) {
            SCOPED_TRACE(testing::Message() << NameOf(kind) << ", " << what << " chain");
            field.SetText(text);
            ToStart(field);
            const std::vector<int> right = WalkAll(field, Qt::Key_Right);
            ToEnd(field);
            const std::vector<int> left = WalkAll(field, Qt::Key_Left);
            // Every stop is a cluster's edge, and no step goes over more than a cluster can hold.
            const std::vector<int> stops = Boundaries(text);
            for (const std::vector<int>* walk : {&right, &left}) {
                EXPECT_EQ(walk->back(), walk == &right ? static_cast<int>(text.size()) : 0);
                for (std::size_t k = 1; k < walk->size(); ++k) {
                    EXPECT_TRUE(std::binary_search(stops.begin(), stops.end(), (*walk)[k])) << (*walk)[k];
                    EXPECT_LE(std::abs((*walk)[k] - (*walk)[k - 1]), 32) << (*walk)[k - 1] << " to " << (*walk)[k];
                }
            }
            // Where the toolkit would jump over all of it, the caret stops at every cluster's edge.
            if (OneSyllableToTheToolkit(text, font)) {
                ++oneSyllable;
                EXPECT_EQ(right, stops);
                EXPECT_EQ(left, std::vector<int>(stops.rbegin(), stops.rend()));
            }
        }
        for (const auto& [what, text] : lines) {
            SCOPED_TRACE(testing::Message() << NameOf(kind) << ", " << what);
            field.SetText(text);
            ToStart(field);
            EXPECT_EQ(WalkAll(field, Qt::Key_Right), ToolkitStops(text, font, true));
            ToEnd(field);
            EXPECT_EQ(WalkAll(field, Qt::Key_Left), ToolkitStops(text, font, false));
        }
    }
    // Sinhala's conjuncts made with a joiner link any two consonants, so the toolkit takes its chain whole.
    EXPECT_GE(oneSyllable, 3) << "the toolkit takes the Sinhala chain whole";
}

TEST(ClusterCaret, ShiftArrowsSelectAndCopyOneClusterOfAChainAtATime) {
    ForEachOneSyllableChain(400, [](const Field& field, const Text& text, const std::vector<int>& stops) {
        const auto size = static_cast<int>(text.size());
        ToEnd(field);
        for (int clusters = 1; clusters <= 2; ++clusters) {
            Key(field.hwnd, Qt::Key_Left, QString(), Qt::ShiftModifier);
            const int from = stops[stops.size() - 1 - clusters];
            EXPECT_EQ(field.Read().anchor, size);
            EXPECT_EQ(field.Read().position, from);
            Key(field.hwnd, Qt::Key_C, QString(), Qt::ControlModifier);
            EXPECT_EQ(Clipboard(), text.substr(from));
        }
        ToStart(field);
        Key(field.hwnd, Qt::Key_Right, QString(), Qt::ShiftModifier);
        EXPECT_EQ(field.Read().anchor, 0);
        EXPECT_EQ(field.Read().position, stops[1]);
    });
}

TEST(ClusterCaret, TypingDeleteAndBackspaceActAtTheChainsClusterWhereArrowsLeftTheCaret) {
    // Long chains, and one of twenty links, where a letter typed after End and Left went to the chain's start.
    for (std::size_t units : {400, 60}) {
        ForEachOneSyllableChain(units, [](const Field& field, const Text& text, const std::vector<int>& stops) {
            const int last = stops[stops.size() - 2];
            ToEnd(field);
            Key(field.hwnd, Qt::Key_Left);
            Key(field.hwnd, Qt::Key_X, QStringLiteral("X"));
            EXPECT_EQ(field.Shown(), text.substr(0, last) + u"X" + text.substr(last));

            // Delete takes the cluster after the caret; Backspace the last character before it, as it does anywhere.
            field.SetText(text);
            ToStart(field);
            Key(field.hwnd, Qt::Key_Right);
            Key(field.hwnd, Qt::Key_Delete);
            EXPECT_EQ(field.Shown(), text.substr(0, stops[1]) + text.substr(stops[2]));
            field.SetText(text);
            ToEnd(field);
            Key(field.hwnd, Qt::Key_Left);
            Key(field.hwnd, Qt::Key_Backspace, QStringLiteral("\b"));
            EXPECT_EQ(field.Shown(), text.substr(0, last - 1) + text.substr(last));
            EXPECT_EQ(field.Read().position, last - 1);
        });
    }
}

TEST(ClusterCaret, InARightToLeftParagraphLeftStepsForwardAndRightBackOneClusterOfAChain) {
    ForEachOneSyllableChain(400, [](const Field& field, const Text& chain, const std::vector<int>&) {
        // An Arabic word first makes the paragraph run right to left, and the chain is read after it, on its left.
        const Text text = u"\u0645\u0631\u062D\u0628\u0627 " + chain;
        field.SetText(text);
        const std::vector<int> stops = Boundaries(text);
        ToStart(field);
        EXPECT_EQ(WalkAll(field, Qt::Key_Left), stops);
        ToEnd(field);
        EXPECT_EQ(WalkAll(field, Qt::Key_Right), std::vector<int>(stops.rbegin(), stops.rend()));
        ToEnd(field);
        Key(field.hwnd, Qt::Key_Right, QString(), Qt::ShiftModifier);
        EXPECT_EQ(field.Read().anchor, static_cast<int>(text.size()));
        EXPECT_EQ(field.Read().position, stops[stops.size() - 2]);
    });
}
