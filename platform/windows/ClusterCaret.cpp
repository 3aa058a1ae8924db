#include "platform/windows/ClusterCaret.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/base/TextBoundaries.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {

namespace {

using Caret = ClusterCaret::Caret;

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The paragraph that holds a position: its text and the position it starts at. A line edit is one paragraph; in a
// text document a paragraph is a block, so no key press reads more than the paragraph its caret is in.
struct Paragraph {
    QString text;
    int start = 0;
};

// Calls f with whichever of the two text edits is given; they share the calls used here without sharing a base.
template <typename F>
auto OnTextEdit(QTextEdit* rich, QPlainTextEdit* plain, F&& f) {
    return rich ? f(rich) : f(plain);
}

// An edit control's widget, seen through what its caret needs.
class EditWidget {
public:
    explicit EditWidget(QWidget* widget)
        : m_line(qobject_cast<QLineEdit*>(widget)),
          m_rich(qobject_cast<QTextEdit*>(widget)),
          m_plain(qobject_cast<QPlainTextEdit*>(widget)) {}

    bool IsEdit() const { return m_line || m_rich || m_plain; }

    bool ReadOnly() const {
        return m_line ? m_line->isReadOnly()
                      : OnTextEdit(m_rich, m_plain, [](auto* edit) { return edit->isReadOnly(); });
    }

    Caret Read() const {
        if (m_line) {
            const int cursor = m_line->cursorPosition();
            if (!m_line->hasSelectedText())
                return {cursor, cursor};
            const int start = m_line->selectionStart();
            const int end = m_line->selectionEnd();
            return {cursor == start ? end : start, cursor};
        }
        const QTextCursor c = OnTextEdit(m_rich, m_plain, [](auto* edit) { return edit->textCursor(); });
        return {c.anchor(), c.position()};
    }

    void Select(const Caret& caret) const {
        if (m_line) {
            if (caret.anchor == caret.position)
                m_line->setCursorPosition(caret.position);
            else
                m_line->setSelection(caret.anchor, caret.position - caret.anchor);
            return;
        }
        OnTextEdit(m_rich, m_plain, [&](auto* edit) {
            QTextCursor c = edit->textCursor();
            c.setPosition(caret.anchor);
            c.setPosition(caret.position, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
            return 0;
        });
    }

    Paragraph ParagraphAt(int position) const {
        if (m_line)
            return {m_line->text(), 0};
        const QTextBlock block =
            OnTextEdit(m_rich, m_plain, [&](auto* edit) { return edit->document()->findBlock(position); });
        return {block.text(), block.position()};
    }

    // The caret's rectangle at a position, on the screen.
    QRect CaretRect(int position) const {
        if (m_line)
            return LineCaretRect(position);
        return OnTextEdit(m_rich, m_plain, [&](auto* edit) {
            QTextCursor c(edit->document());
            c.setPosition(position);
            const QRect r = edit->cursorRect(c);
            return QRect(edit->viewport()->mapToGlobal(r.topLeft()), r.size());
        });
    }

    // The position a click at the screen point puts the caret at.
    int HitAt(const QPoint& global) const {
        if (m_line)
            return m_line->cursorPositionAt(m_line->mapFromGlobal(global));
        return OnTextEdit(m_rich, m_plain, [&](auto* edit) {
            return edit->cursorForPosition(edit->viewport()->mapFromGlobal(global)).position();
        });
    }

    // The toolkit's own caret stop next to a position, after it or before it: where its arrow key would go from there.
    int ToolkitStop(int position, bool forward) const {
        if (m_line) {
            const QTextLayout layout(m_line->displayText(), m_line->font());
            return forward ? layout.nextCursorPosition(position) : layout.previousCursorPosition(position);
        }
        const QTextBlock block =
            OnTextEdit(m_rich, m_plain, [&](auto* edit) { return edit->document()->findBlock(position); });
        const QTextLayout* layout = block.layout();
        if (!layout)
            return position;
        const int at = position - block.position();
        return block.position() + (forward ? layout->nextCursorPosition(at) : layout->previousCursorPosition(at));
    }

private:
    // A line edit tells only where its caret is now; the offset of another position from it comes from a layout of
    // the same shown text in the same font, which the field lays out as one line.
    QRect LineCaretRect(int position) const {
        const QRect current = m_line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QTextLayout layout(m_line->displayText(), m_line->font());
        QTextOption option;
        option.setTextDirection(m_line->layoutDirection());
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal dx = line.isValid() ? line.cursorToX(position) - line.cursorToX(m_line->cursorPosition()) : 0;
        return QRect(m_line->mapToGlobal(current.topLeft() + QPoint(qRound(dx), 0)), current.size());
    }

    QLineEdit* m_line;
    QTextEdit* m_rich;
    QPlainTextEdit* m_plain;
};

// The cluster a position lies inside, in the edit's positions; empty (start == end) for a position on a boundary.
struct Cluster {
    int start = 0;
    int end = 0;
};

Cluster ClusterAround(const EditWidget& edit, int position) {
    const Paragraph paragraph = edit.ParagraphAt(position);
    const int at = position - paragraph.start;
    if (at <= 0 || at >= paragraph.text.size())
        return {position, position};
    const std::u16string_view text = Utf16(paragraph.text);
    const auto start = static_cast<int>(GraphemeStartUtf16(text, static_cast<std::size_t>(at)));
    if (start == at)
        return {position, position};
    return {paragraph.start + start,
            paragraph.start + static_cast<int>(GraphemeEndUtf16(text, static_cast<std::size_t>(at)))};
}

// The program's cluster edge next to a position in its paragraph, after it or before it; the position itself at the
// paragraph's end or start.
int ProgramStop(const EditWidget& edit, int position, bool forward) {
    const Paragraph paragraph = edit.ParagraphAt(position);
    const int at = position - paragraph.start;
    if (forward ? at >= paragraph.text.size() : at <= 0)
        return position;
    const std::u16string_view text = Utf16(paragraph.text);
    return paragraph.start + static_cast<int>(forward ? GraphemeEndUtf16(text, static_cast<std::size_t>(at))
                                                      : GraphemeStartUtf16(text, static_cast<std::size_t>(at - 1)));
}

// The longest cluster any script makes, in UTF-16 units; the program takes a longer one apart before each base.
constexpr int kLongestCluster = 32;

// Where one step of an arrow key from a position goes, given where the toolkit's own step went. The toolkit steps
// over a whole syllable of some scripts (a Sinhala conjunct made with a joiner is one stop), and so over a chain of
// such links however long: its step is kept where its syllable is no longer than a cluster can be, and taken apart
// at the program's cluster edges where it is longer. The toolkit chose the direction (a key that moves left moves
// forward in right-to-left text), so only the length of its step is mended.
int ArrowStep(const EditWidget& edit, int from, int toolkit) {
    const bool forward = toolkit > from;
    const int stop = ProgramStop(edit, from, forward);
    // A step to the next paragraph, or one that went no further than the program's cluster, is the toolkit's.
    if (stop == from || (forward ? stop >= toolkit : stop <= toolkit))
        return toolkit;
    // The toolkit's syllable that the step crossed: from where it went back to its stop on the other side.
    const int other = edit.ToolkitStop(toolkit, !forward);
    return std::abs(toolkit - other) > kLongestCluster ? stop : toolkit;
}

bool Composing(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return !rec || rec->imeComposing;
}

}  // namespace

ClusterCaret::ClusterCaret(HWND hwnd, QEvent* e) : m_hwnd(hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->control || !EditWidget(rec->control).IsEdit() || rec->imeComposing)
        return;
    m_control = rec->control;
    m_key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        m_arrow = key->matches(QKeySequence::MoveToNextChar) || key->matches(QKeySequence::MoveToPreviousChar)
                      ? Arrow::Move
                  : key->matches(QKeySequence::SelectNextChar) || key->matches(QKeySequence::SelectPreviousChar)
                      ? Arrow::Select
                      : Arrow::None;
    }
    const EditWidget edit(m_control);
    m_before = edit.Read();
    // The widget's own Delete takes up to its next caret stop, which may be half a character. With the whole next
    // cluster selected, its Delete removes that selection: one change, undone as one, and reported once.
    if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->matches(QKeySequence::Delete) ||
        m_before.anchor != m_before.position || edit.ReadOnly())
        return;
    const Paragraph paragraph = edit.ParagraphAt(m_before.position);
    const auto at = static_cast<std::size_t>(m_before.position - paragraph.start);
    const auto end = static_cast<int>(GraphemeEndUtf16(Utf16(paragraph.text), at));
    // A paragraph's end (the break after it) and a cluster of one unit are the widget's own to delete.
    if (end > static_cast<int>(at) + 1)
        edit.Select({m_before.position, paragraph.start + end});
}

QPointF ClusterCaret::PointFor(QObject* receiver, const QPointF& point) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!m_control || !widget || Composing(m_hwnd))
        return point;
    const EditWidget edit(m_control);
    const QPoint global = widget->mapToGlobal(point.toPoint());
    const Cluster cluster = ClusterAround(edit, edit.HitAt(global));
    if (cluster.start == cluster.end)
        return point;
    // The nearer edge: first the one on the point's line (a cluster the toolkit wrapped), then the nearer across.
    auto distance = [&](const QRect& caret) {
        const int dy = global.y() < caret.top() ? caret.top() - global.y() : std::max(global.y() - caret.bottom(), 0);
        return std::make_pair(dy, std::abs(global.x() - caret.center().x()));
    };
    const QRect start = edit.CaretRect(cluster.start);
    const QRect end = edit.CaretRect(cluster.end);
    const bool toEnd = distance(end) < distance(start);
    const QRect& edge = toEnd ? end : start;
    const QPoint target(edge.center().x(), std::clamp(global.y(), edge.top(), edge.bottom()));
    // Where the toolkit would not find that edge at its own caret's place (a direction change at the same x), the
    // point stays, and the caret is settled afterwards.
    if (edit.HitAt(target) != (toEnd ? cluster.end : cluster.start))
        return point;
    return QPointF(widget->mapFromGlobal(target));
}

void ClusterCaret::Settle() {
    if (!m_control || Composing(m_hwnd) || FindLive(m_hwnd)->control != m_control)
        return;
    const EditWidget edit(m_control);
    const Caret shown = edit.Read();
    if (shown == m_before)
        return;
    Caret now = shown;
    // An arrow key's step: the caret moved from where it stood, or a selection's moving end moved from where it was.
    // An arrow that only dropped a selection is no step.
    const bool moved = m_arrow == Arrow::Move && m_before.anchor == m_before.position && now.anchor == now.position;
    const bool extended = m_arrow == Arrow::Select && now.anchor == m_before.anchor;
    if ((moved || extended) && now.position != m_before.position) {
        now.position = ArrowStep(edit, m_before.position, now.position);
        if (moved)
            now.anchor = now.position;
    }
    // A key moved the caret one way: it goes on to the cluster's end when it moved forward, back to its start when it
    // moved back. A selection's fixed end goes outward, so that the selection holds whole clusters.
    const bool forward = m_key && now.position > m_before.position;
    Caret settled = now;
    const Cluster around = ClusterAround(edit, now.position);
    settled.position = forward ? around.end : around.start;
    if (now.anchor == now.position) {
        settled.anchor = settled.position;
    } else {
        const Cluster anchored = ClusterAround(edit, now.anchor);
        settled.anchor = now.anchor < now.position ? anchored.start : anchored.end;
    }
    if (settled != shown)
        edit.Select(settled);
}

}  // namespace platform::detail
