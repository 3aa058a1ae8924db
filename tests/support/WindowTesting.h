// Helpers for window tests: wait on a condition while the GUI thread runs, grab a window as an image, save grabs
// for people to look at, and feed mouse and keyboard input as the desktop would.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/windows/WinUser.h"

namespace testing_support {

// The least time any wait of a test gives its event. A deadline is there to end a hang, never to judge speed: a busy
// machine can run a test ten times slower than a quiet one, and a wait ends as soon as its event comes.
constexpr int kLeastWaitMs = 60000;

// Runs the GUI thread's events until cond() holds or the deadline passes; returns cond(). The deadline is timeoutMs,
// but never less than kLeastWaitMs.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs = kLeastWaitMs);
// The same for exactly up to ms milliseconds, without that least time: for a poll that repeats its request when the
// wait comes back, under a deadline of its own, never for a test's verdict.
bool PollFor(const std::function<bool()>& cond, int ms);
// For a test whose verdict is a bound it names (the program ends within so many seconds, a short time-out comes
// before the long one): waits exactly up to boundMs, so that an event that comes later fails. The bound is chosen
// far above what a busy, sanitized machine needs and below what the fault would take (a time-out waited out).
bool WaitWithinBound(const std::function<bool()>& cond, int boundMs);
// Handles what is pending now (and for up to ms milliseconds more).
void Pump(int ms = 0);
// The whole window with its children, as it would be on the screen (pending paints are done first).
QImage Grab(HWND hwnd);
// Saves an image under the build's test-output/ folder; returns the path.
QString SaveGrab(const QImage& image, const QString& name);
// The toolkit dialog of that kind that is up now (a file, folder, font or colour dialog run for the program), or null.
// It holds only its owner, so it is not the toolkit's modal widget.
template <typename T = QDialog>
T* ShownDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<T*>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
// A mouse event at a screen point, delivered to the window's widget under that point.
void Mouse(HWND hwnd, QEvent::Type type, POINT screen, Qt::MouseButton button = Qt::LeftButton,
           Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press and release of the left button at a point of the window's client area.
void ClickClient(HWND hwnd, POINT client);
// A key press (and release) as the focused window receives it.
void Key(HWND hwnd, int qtKey, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same as the desktop reports a key of a layout: with the XKB key code of the key's place (the kernel's code
// plus 8; 0 for a character that comes with no key).
void KeyAt(HWND hwnd, quint32 keycode, int qtKey, const QString& text,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Local files dragged from the desktop and dropped at the middle of the window's client area; true when the drop
// was taken.
bool DropFiles(HWND hwnd, const QStringList& paths);
// Input-method text as the desktop's input method delivers it: the text being composed and the text committed.
void InputMethod(HWND hwnd, const QString& preedit, const QString& commit = QString());
// The colour of a pixel as 0xRRGGBB.
unsigned RgbAt(const QImage& image, int x, int y);

}  // namespace testing_support
