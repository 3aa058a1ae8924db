// Inside the platform layer only: keeps what a person does in an edit control's Qt widget (the single-line QLineEdit,
// the multi-line QPlainTextEdit, the rich edit's QTextEdit) on grapheme cluster boundaries. The toolkit's own caret
// stops come from its boundary finder, which in text holding Thai, Devanagari and other scripts stops between the
// halves of a surrogate pair and inside joiner sequences (a password field's masked text stops at every unit), so
// its arrow keys, clicks and Delete would put the caret inside an emoji, and typing or deleting there would break
// the character. One guard around each input event of the person mends that for every edit control: a click, a drag
// or a drop that would land inside a cluster reaches the widget at the cluster's nearer edge, Delete takes the whole
// next cluster, and a caret or selection edge that a key leaves inside a cluster moves to its boundary in the
// direction the key moved it. An arrow key's step that the toolkit took over a syllable longer than any cluster (a
// chain of conjuncts a peer may send) stops at the program's next cluster edge instead. Nothing is done while an
// input method composes, and positions the program sets are left as they are.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "platform/base/Win32Types.h"

class QEvent;

namespace platform::detail {

class ClusterCaret {
public:
    // Guards one input event of the person, which the window has let through to its control. A Delete is made to
    // take the whole next cluster here, before the widget sees it.
    ClusterCaret(HWND hwnd, QEvent* e);
    ClusterCaret(const ClusterCaret&) = delete;
    ClusterCaret& operator=(const ClusterCaret&) = delete;

    // Whether the window's control is an edit control, whose input the guard watches.
    bool Guards() const { return !m_control.isNull(); }
    // Where a click, a drag or a drop at the point (in the receiver's coordinates) is to reach the widget: the point
    // itself, or the nearer edge of the cluster the point would put the caret inside.
    QPointF PointFor(QObject* receiver, const QPointF& point) const;
    // After the widget had the event: a caret or selection edge it left inside a cluster goes to the boundary, the
    // way a key moved it (a click that still landed inside: to the cluster's start).
    void Settle();

    struct Caret {
        int anchor = 0;
        int position = 0;
        bool operator==(const Caret&) const = default;
    };

private:
    HWND m_hwnd;
    QPointer<QWidget> m_control;
    bool m_key = false;
    // Whether the event is an arrow key's one-character step: a move, or a Shift selection's.
    enum class Arrow { None, Move, Select };
    Arrow m_arrow = Arrow::None;
    Caret m_before;
};

}  // namespace platform::detail
