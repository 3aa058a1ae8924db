/*
 * Acts on the program's windows from within the GUI thread: waits run the event loop in short
 * slices, and input is built as Qt events and sent straight to a widget, so the platform plugin
 * takes no part. The three condition waits share one polling loop and differ only in their
 * deadline. The input functions find the window's record by its handle, do nothing when it is
 * gone, and send synchronously, so the program has handled an event by the time the call returns.
 */
#include "tests/support/WindowTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <algorithm>

#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

namespace testing_support {

using platform::detail::FindLive;
using platform::detail::WindowRecord;

// Raises short deadlines: 500 becomes 60000, while 90000 stays as it is.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    return PollFor(cond, std::max(timeoutMs, kLeastWaitMs));
}

bool PollFor(const std::function<bool()>& cond, int ms) {
    const qint64 deadline = ms;
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        // The condition is asked once more after the deadline, since it may have come true since
        // the loop's own test; it can therefore run twice in a row and must bear that.
        if (timer.elapsed() > deadline)
            return cond();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so without this sleep an idle
        // wait would keep a core busy.
        QThread::msleep(1);
    }
    return true;
}

bool WaitWithinBound(const std::function<bool()>& cond, int boundMs) {
    return PollFor(cond, boundMs);
}

void Pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is tested, so Pump(0) still makes one full round.
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < ms);
}

QImage Grab(HWND hwnd) {
    // Events run before the record is looked up, because handling them can close the window and
    // leave an earlier pointer stale.
    Pump();
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame) return QImage();
    return rec->frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString SaveGrab(const QImage& image, const QString& name) {
    QDir dir(QStringLiteral(VORBEL_TEST_OUTPUT_DIR));
    dir.mkpath(QStringLiteral("."));
    QString path = dir.filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

void Mouse(HWND hwnd, QEvent::Type type, POINT screen, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame) return;
    QPoint global(screen.x, screen.y);
    QWidget* target = rec->frame;
    QPoint clientOrigin = platform::detail::ClientOriginOnScreen(rec);
    QRect client(clientOrigin, rec->clientWidget->size());
    // With the client area at (100,130) and 200 by 100 in size, (150,140) goes to the control or
    // client widget, and (150,120), on the title bar, goes to the frame.
    if (client.contains(global)) target = rec->control ? rec->control : rec->clientWidget;
    QPoint local = target->mapFromGlobal(global);
    // Qt counts the button going down among the held ones, but not the one going up. Callers can
    // thus pass NoButton for both halves of a click.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    QMouseEvent event(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

void ClickClient(HWND hwnd, POINT client) {
    POINT screen = client;
    ::ClientToScreen(hwnd, &screen);
    // Each call looks the window up anew, so the release is dropped when the press closed the
    // window.
    Mouse(hwnd, QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::NoButton);
    Mouse(hwnd, QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton);
}

void Key(HWND hwnd, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame) return;
    QWidget* target = rec->control ? rec->control : rec->clientWidget;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // Handling the press may destroy the window and target with it, so the handle is asked again
    // before target is used.
    if (!FindLive(hwnd)) return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void KeyAt(HWND hwnd, quint32 keycode, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame)
        return;
    QWidget* target = rec->control ? rec->control : rec->clientWidget;
    // The key code travels as the native scan code; the native virtual key and modifiers stay 0.
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, keycode, 0, 0, text);
    QCoreApplication::sendEvent(target, &press);
    if (!FindLive(hwnd))
        return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, keycode, 0, 0, text);
    QCoreApplication::sendEvent(target, &release);
}

bool DropFiles(HWND hwnd, const QStringList& paths) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->clientWidget)
        return false;
    QWidget* target = rec->clientWidget;
    // The drag events keep only a pointer to this data, so it must outlive both sends.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // As in a real drag, a widget that refuses the enter event gets no drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void InputMethod(HWND hwnd, const QString& preedit, const QString& commit) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame)
        return;
    QWidget* target = rec->control ? rec->control : rec->clientWidget;
    // One event carries both texts: an empty commit only changes the composition, and an empty
    // preedit with a commit ends it.
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QCoreApplication::sendEvent(target, &event);
}

// Drops the alpha byte: 0xFF336699 gives 0x336699. The point must lie inside the image.
unsigned RgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace testing_support
