#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include "platform/windows/ClusterCaret.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

namespace platform::detail {

bool ControlEventFilter::s_bypass = false;
QEvent* ControlEventFilter::s_redelivered = nullptr;

namespace {

std::wstring ToWide(const QString& s) { return s.toStdWString(); }

// The part of the surface this widget shows: the whole window for the frame, the client rectangle otherwise.
void PresentSurface(QWidget* widget, WindowRecord* rec, const QPoint& offset, const QRegion& exposed,
                    const QRegion& exclude) {
    QPainter p(widget);
    QRegion area = exposed - exclude;
    if (area.isEmpty()) return;
    p.setClipRegion(area);
    bool translucent = (rec->exStyle & WS_EX_LAYERED) && (rec->colorKeySet || rec->perPixelAlpha);
    if (translucent) p.setCompositionMode(QPainter::CompositionMode_Source);
    QRect source = area.boundingRect().translated(offset);
    if (rec->colorKeySet) {
        // Pixels of the key colour are see-through.
        QImage part = rec->surface.copy(source).convertToFormat(QImage::Format_ARGB32);
        QRgb key = qRgb(rec->colorKey & 0xFF, (rec->colorKey >> 8) & 0xFF, (rec->colorKey >> 16) & 0xFF);
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
            }
        }
        p.drawImage(area.boundingRect().topLeft(), part);
    } else {
        p.drawImage(area.boundingRect().topLeft(), rec->surface, source);
    }
}

// Gives an input event to the control alone. A control that ignores a key or wheel event would otherwise see Qt
// offer it to the parent window's widget, which routes it as window messages a second time.
bool DeliverOnce(QObject* control, QEvent* e) {
    control->event(e);
    e->accept();
    return true;
}

}  // namespace

WindowWidgetBase::WindowWidgetBase(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_hwnd(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    // Every window hears of a drag; it takes files only when it or an ancestor accepts them (WS_EX_ACCEPTFILES,
    // however that style was set), else the toolkit offers the drag to the widget below.
    setAcceptDrops(true);
}

WindowRecord* WindowWidgetBase::Record() const { return m_hwnd ? FindLive(m_hwnd) : nullptr; }

bool WindowWidgetBase::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys belong to the window procedures, never to Qt shortcuts.
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backtab) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

void WindowWidgetBase::mousePressEvent(QMouseEvent* e) {
    RouteMouseEvent(Record(), MouseKind::Press, e->globalPosition().toPoint(), e->button(), e->buttons(),
                    e->modifiers(), 0);
    e->accept();
}

void WindowWidgetBase::mouseReleaseEvent(QMouseEvent* e) {
    RouteMouseEvent(Record(), MouseKind::Release, e->globalPosition().toPoint(), e->button(), e->buttons(),
                    e->modifiers(), 0);
    e->accept();
}

void WindowWidgetBase::mouseDoubleClickEvent(QMouseEvent* e) {
    RouteMouseEvent(Record(), MouseKind::DoubleClick, e->globalPosition().toPoint(), e->button(), e->buttons(),
                    e->modifiers(), 0);
    e->accept();
}

void WindowWidgetBase::mouseMoveEvent(QMouseEvent* e) {
    RouteMouseEvent(Record(), MouseKind::Move, e->globalPosition().toPoint(), Qt::NoButton, e->buttons(),
                    e->modifiers(), 0);
    e->accept();
}

void WindowWidgetBase::wheelEvent(QWheelEvent* e) {
    int delta = e->angleDelta().y();
    if (delta != 0) {
        RouteMouseEvent(Record(), MouseKind::Wheel, e->globalPosition().toPoint(), Qt::NoButton, e->buttons(),
                        e->modifiers(), delta);
    }
    e->accept();
}

void WindowWidgetBase::keyPressEvent(QKeyEvent* e) {
    RouteKeyEvent(Record(), true, e->key(), e->modifiers(), ToWide(e->text()), e->isAutoRepeat(),
                  e->nativeScanCode(), e->nativeVirtualKey());
    e->accept();
}

void WindowWidgetBase::keyReleaseEvent(QKeyEvent* e) {
    RouteKeyEvent(Record(), false, e->key(), e->modifiers(), ToWide(e->text()), e->isAutoRepeat(), e->nativeScanCode(),
                  e->nativeVirtualKey());
    e->accept();
}

void WindowWidgetBase::leaveEvent(QEvent* e) {
    WindowRecord* rec = Record();
    if (rec && IsTopLevel(rec) && this == rec->frame) NotifyLeftAllWindows();
    QWidget::leaveEvent(e);
}

void WindowWidgetBase::focusInEvent(QFocusEvent* e) { QWidget::focusInEvent(e); }
void WindowWidgetBase::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); }

void WindowWidgetBase::inputMethodEvent(QInputMethodEvent* e) {
    if (m_hwnd) RouteInputMethodEvent(m_hwnd, ToWide(e->preeditString()), ToWide(e->commitString()));
    e->accept();
}

QVariant WindowWidgetBase::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return true;
    if (query == Qt::ImCursorRectangle) return QRect(0, 0, 1, height());
    return QWidget::inputMethodQuery(query);
}

void WindowWidgetBase::closeEvent(QCloseEvent* e) {
    // Closing from the desktop (the window manager) is a close request the window procedure decides on.
    e->ignore();
    if (m_hwnd) PostMessageW(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace {

// The window that takes files dropped on this one: itself or its nearest ancestor that accepts files.
HWND FileDropTarget(HWND hwnd) {
    for (WindowRecord* rec = FindLive(hwnd); rec; rec = rec->parent ? FindLive(rec->parent) : nullptr) {
        if (rec->exStyle & WS_EX_ACCEPTFILES)
            return rec->handle;
    }
    return nullptr;
}

std::vector<std::wstring> LocalFiles(const QMimeData* data) {
    std::vector<std::wstring> files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdWString());
    }
    return files;
}

}  // namespace

void WindowWidgetBase::dragEnterEvent(QDragEnterEvent* e) {
    WindowRecord* rec = Record();
    if (rec && FileDropTarget(rec->handle) && !LocalFiles(e->mimeData()).empty()) {
        e->acceptProposedAction();
        return;
    }
    e->ignore();
}

void WindowWidgetBase::dropEvent(QDropEvent* e) {
    WindowRecord* rec = Record();
    const HWND target = rec ? FileDropTarget(rec->handle) : nullptr;
    std::vector<std::wstring> files = LocalFiles(e->mimeData());
    if (!target || files.empty()) {
        QWidget::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    const QPoint global = mapToGlobal(e->position().toPoint());
    POINT point{global.x(), global.y()};
    ::ScreenToClient(target, &point);
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::move(files), point)), 0);
}

FrameWidget::FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : WindowWidgetBase(hwnd, parent, flags) {}

void FrameWidget::paintEvent(QPaintEvent* e) {
    WindowRecord* rec = Record();
    if (!rec) return;
    DispatchPaint(rec);
    if (!(rec = Record())) return;
    QueueKeyShape(rec);
    QRect client(rec->client.left, rec->client.top, rec->client.right - rec->client.left,
                 rec->client.bottom - rec->client.top);
    PresentSurface(this, rec, QPoint(0, 0), e->region(), QRegion(client));
}

void FrameWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (WindowRecord* rec = Record()) NotifyQtActivation(rec, isActiveWindow());
    }
    // The toolkit reports only real changes here: the desktop's, and the ones the layer asks for itself, which the
    // record already holds.
    if (e->type() == QEvent::WindowStateChange && isWindow()) {
        if (WindowRecord* rec = Record())
            FollowDesktopMinimized(rec, (windowState() & Qt::WindowMinimized) != 0);
    }
    QWidget::changeEvent(e);
}

namespace {

// Whether the desktop shows the window now. On an X display a minimised window is unmapped, so one exposed there is
// on the screen whatever the record says; elsewhere the record's state decides.
bool OnTheScreen(const WindowRecord* rec, const QWidget* frame) {
    if (!rec->minimized)
        return true;
    const QWindow* native = frame->windowHandle();
    return native && native->isExposed() && QGuiApplication::platformName() == QLatin1String("xcb");
}

// A window manager may place or size a top-level window elsewhere than asked, and another program (or the X server
// with no window manager) may move or size it: the window follows, and lays itself out at that size as at its own.
void FollowTheDesktop(WindowRecord* rec, QWidget* frame) {
    if (rec && frame->isWindow() && frame->isVisible() && OnTheScreen(rec, frame))
        FollowDesktopGeometry(rec, QRect(frame->pos(), frame->size()));
}

}  // namespace

void FrameWidget::moveEvent(QMoveEvent* e) {
    FollowTheDesktop(Record(), this);
    QWidget::moveEvent(e);
}

void FrameWidget::resizeEvent(QResizeEvent* e) {
    FollowTheDesktop(Record(), this);
    QWidget::resizeEvent(e);
}

ClientWidget::ClientWidget(HWND hwnd, QWidget* parent) : WindowWidgetBase(hwnd, parent, Qt::Widget) {}

void ClientWidget::paintEvent(QPaintEvent* e) {
    WindowRecord* rec = Record();
    if (!rec) return;
    DispatchPaint(rec);
    if (!(rec = Record())) return;
    QueueKeyShape(rec);
    if (rec->control) return;  // the Qt control paints itself
    PresentSurface(this, rec, QPoint(rec->client.left, rec->client.top), e->region(), QRegion());
}

void ControlEventFilter::Redeliver(QObject* watched, QEvent* e) {
    QEvent* const outer = s_redelivered;
    s_redelivered = e;
    QCoreApplication::sendEvent(watched, e);
    s_redelivered = outer;
}

bool ControlEventFilter::eventFilter(QObject* watched, QEvent* e) {
    if (s_bypass || !m_hwnd || e == s_redelivered) return false;
    WindowRecord* rec = FindLive(m_hwnd);
    if (!rec) return false;
    // The window (and this filter with it) may go while its handlers run.
    const HWND hwnd = m_hwnd;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            MouseKind kind = e->type() == QEvent::MouseButtonPress     ? MouseKind::Press
                             : e->type() == QEvent::MouseButtonRelease ? MouseKind::Release
                             : e->type() == QEvent::MouseButtonDblClick ? MouseKind::DoubleClick
                                                                       : MouseKind::Move;
            bool pass = RouteMouseEvent(rec, kind, me->globalPosition().toPoint(),
                                        kind == MouseKind::Move ? Qt::NoButton : me->button(), me->buttons(),
                                        me->modifiers(), 0);
            if (!pass) return true;
            // An edit control's caret may not land inside a character: the click or drag reaches it at the
            // character's edge.
            ClusterCaret caret(hwnd, e);
            if (!caret.Guards()) return false;
            const QPointF at = kind == MouseKind::Move && me->buttons() == Qt::NoButton
                                   ? me->position()
                                   : caret.PointFor(watched, me->position());
            if (at == me->position()) {
                Redeliver(watched, e);
            } else {
                const QPointF shift = at - me->position();
                QMouseEvent moved(me->type(), at, me->scenePosition() + shift, me->globalPosition() + shift,
                                  me->button(), me->buttons(), me->modifiers(), me->pointingDevice());
                moved.setTimestamp(me->timestamp());
                Redeliver(watched, &moved);
            }
            caret.Settle();
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            // Dropped text goes in at a character's edge, never inside it.
            auto* de = static_cast<QDropEvent*>(e);
            ClusterCaret caret(hwnd, e);
            const QPointF at = caret.PointFor(watched, de->position());
            if (at == de->position()) return false;
            QDropEvent moved(at, de->possibleActions(), de->mimeData(), de->buttons(), de->modifiers());
            Redeliver(watched, &moved);
            de->setDropAction(moved.dropAction());
            de->setAccepted(moved.isAccepted());
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(e);
            bool pass = RouteMouseEvent(rec, MouseKind::Wheel, we->globalPosition().toPoint(), Qt::NoButton,
                                        we->buttons(), we->modifiers(), we->angleDelta().y());
            return !pass || DeliverOnce(watched, e);
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            bool press = e->type() == QEvent::KeyPress;
            bool pass = RouteKeyEvent(rec, press, ke->key(), ke->modifiers(), ke->text().toStdWString(),
                                      ke->isAutoRepeat(), ke->nativeScanCode(), ke->nativeVirtualKey());
            if (!pass) return true;
            ClusterCaret caret(hwnd, e);
            DeliverOnce(watched, e);
            caret.Settle();
            return true;
        }
        case QEvent::ShortcutOverride:
            e->accept();
            return false;
        case QEvent::Paint:
            PrepareControlPaint(m_hwnd);
            return false;
        case QEvent::InputMethod:
            return FilterControlInputMethod(m_hwnd, static_cast<QInputMethodEvent*>(e));
        default:
            return false;
    }
}

}  // namespace platform::detail
