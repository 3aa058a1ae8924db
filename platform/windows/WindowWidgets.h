// Inside the platform layer only: the two Qt widgets of a window. They translate Qt's events into the window's
// messages and present the window's surface; they hold no state of their own beyond the handle.
#pragma once

#include <QWidget>

#include "platform/base/Win32Types.h"

namespace platform::detail {

struct WindowRecord;

class WindowWidgetBase : public QWidget {
public:
    // Our windows paint every pixel from their surface, take composed input, track the mouse and leave the focus
    // to the window layer.
    WindowWidgetBase(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    HWND Handle() const { return m_hwnd; }
    void Detach() { m_hwnd = nullptr; }

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    WindowRecord* Record() const;
    HWND m_hwnd;
};

// Covers the whole window: presents the non-client part of the surface and receives the non-client mouse input.
class FrameWidget final : public WindowWidgetBase {
public:
    FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Covers the client rectangle: presents the client part of the surface; parent of the child windows.
class ClientWidget final : public WindowWidgetBase {
public:
    ClientWidget(HWND hwnd, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Routes input Qt delivers to a built-in control (an edit field, say) through the window's messages first.
class ControlEventFilter final : public QObject {
public:
    explicit ControlEventFilter(HWND hwnd) : m_hwnd(hwnd) {}
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Detach() { m_hwnd = nullptr; }
    // While set, events pass straight to the control (the control's own default processing).
    static bool s_bypass;

private:
    // Sends an event the window let through to the control on through the toolkit (and past this filter), so that
    // the filter's work goes on after the control had it.
    static void Redeliver(QObject* watched, QEvent* e);
    static QEvent* s_redelivered;

    HWND m_hwnd;
};

// Sets ControlEventFilter::s_bypass for its lifetime: the events Qt raises while a control's own messages change it
// are the control's default processing.
class BypassScope {
public:
    BypassScope() : m_old(ControlEventFilter::s_bypass) { ControlEventFilter::s_bypass = true; }
    ~BypassScope() { ControlEventFilter::s_bypass = m_old; }
    BypassScope(const BypassScope&) = delete;
    BypassScope& operator=(const BypassScope&) = delete;

private:
    bool m_old;
};

}  // namespace platform::detail
