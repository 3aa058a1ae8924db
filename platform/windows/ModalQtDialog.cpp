#include "platform/windows/ModalQtDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

#include <vector>

#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WindowGuard.h"
#include "platform/windows/X11Stacking.h"

namespace platform::detail {

namespace {

// A box that a toolkit dialog shows from inside itself runs the toolkit's own way, holding every window of the
// program. While the dialog runs, such a box holds only the window it is shown over (the dialog, or a box over it),
// as the dialog holds only its owner: that window is disabled meanwhile and a click on it brings the box forward; the
// box stays above it and has no taskbar or pager entry. The hold lives with the box and ends when the box is hidden
// or destroyed.
class HeldBox;

// The holds of the boxes up now, on the GUI thread: seldom more than one. Kept to the process's end, so a box that
// goes late in the program's exit still finds it.
std::vector<HeldBox*>& Holds() {
    static auto* holds = new std::vector<HeldBox*>;
    return *holds;
}

class HeldBox : public QObject {
public:
    HeldBox(QDialog& box, QWidget& over) : QObject(&box), m_box(&box), m_over(&over) {
        Holds().push_back(this);
        // Before the box is mapped: the toolkit reads the modality as the window is mapped.
        box.setWindowModality(Qt::NonModal);
        MarkOwnedToolkitWindow(box);
        m_reenable = over.isEnabled();
        m_focus = over.focusWidget();
        if (m_reenable) {
            // Disabling the window disables the box with it, as its child, and takes the focus from the box's default
            // button: a window may be enabled on its own, and its field given back the focus.
            const QPointer<QWidget> boxFocus = box.focusWidget();
            over.setEnabled(false);
            box.setEnabled(true);
            if (boxFocus)
                boxFocus->setFocus(Qt::OtherFocusReason);
        }
        box.installEventFilter(this);
        if (QWindow* native = over.windowHandle())
            native->installEventFilter(this);
    }
    ~HeldBox() override {
        Release(false);
        std::erase(Holds(), this);
    }

    // The box, while it holds the window it is shown over.
    QDialog* Holding(const QWidget* over) const {
        return !m_released && m_over == over ? static_cast<QDialog*>(m_box.data()) : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A box minimised with its dialog from the desktop comes back with it: only the program's own hiding ends it.
        if (watched == m_box && event->type() == QEvent::Hide && !event->spontaneous()) {
            Release(QApplication::activeWindow() == m_box);
        } else if (watched != m_box && !m_released && event->type() == QEvent::MouseButtonPress) {
            if (m_box)
                BringToolkitWindowForward(*m_box);
            return true;
        }
        return false;
    }

private:
    void Release(bool activateOver) {
        if (m_released)
            return;
        m_released = true;
        if (!m_over)
            return;
        if (QWindow* native = m_over->windowHandle())
            native->removeEventFilter(this);
        if (m_reenable)
            m_over->setEnabled(true);
        // Disabling took the focus from the window's field: it comes back where it was.
        if (m_focus && m_focus->isEnabled() && m_focus->window() == m_over)
            m_focus->setFocus(Qt::OtherFocusReason);
        // The window the box was over takes the keyboard back from it, as from a dialog that ends.
        if (activateOver && m_over->isVisible())
            BringToolkitWindowForward(*m_over);
    }

    // A widget pointer only: the box may be in the middle of its destruction when its hiding is heard.
    QPointer<QWidget> m_box;
    QPointer<QWidget> m_over;
    QPointer<QWidget> m_focus;
    bool m_reenable = false;
    bool m_released = false;
};

// The box held over the window now, or null.
QDialog* BoxHeldOver(const QWidget& window) {
    for (const HeldBox* held : Holds()) {
        if (QDialog* box = held->Holding(&window))
            return box;
    }
    return nullptr;
}

// The window that holds the dialog: the last box of the boxes held over it, or the dialog itself.
QWidget* TopOfHold(QDialog& dialog) {
    QWidget* top = &dialog;
    while (QDialog* box = BoxHeldOver(*top))
        top = box;
    return top;
}

// While a dialog runs, takes hold of each modal box shown over it or over a box of its.
class BoxWatch : public QObject {
public:
    explicit BoxWatch(QDialog& dialog) : m_dialog(dialog) { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QDialog*>(watched);
        if (!box || box == &m_dialog || !box->isWindow() || !box->isModal() || !box->parentWidget())
            return false;
        QWidget* over = box->parentWidget()->window();
        if (over == TopOfHold(m_dialog))
            new HeldBox(*box, *over);
        return false;
    }

private:
    QDialog& m_dialog;
};

}  // namespace

QWidget* DialogParentOf(HWND owner) {
    WindowRecord* rec = owner ? FindLive(owner) : nullptr;
    return rec ? rec->frame : nullptr;
}

void MarkOwnedToolkitWindow(QWidget& window) {
    X11SetNetStates(window.winId(), {{"_NET_WM_STATE_SKIP_TASKBAR", true}, {"_NET_WM_STATE_SKIP_PAGER", true}}, false);
}

QWidget* ToolkitWindowOver(HWND top) {
    WindowRecord* rec = FindLive(top);
    if (!rec || !rec->frame)
        return nullptr;
    for (QDialog* dialog : rec->frame->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            return TopOfHold(*dialog);
    }
    return nullptr;
}

void BringToolkitWindowForward(QWidget& window) {
    window.raise();
    if (!X11RequestActivation(window.winId()))
        window.activateWindow();
}

int ExecOverOwner(QDialog& dialog, HWND owner) {
    // The toolkit's own run of a dialog (exec) holds every window of the program: the dialog runs as the desktop's
    // common dialogs do instead, with only its owner disabled, the way the platform's modal dialogs hold theirs.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    const bool owned = dialog.parentWidget() != nullptr;
    if (owned)
        MarkOwnedToolkitWindow(dialog);
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable)
        ::EnableWindow(owner, FALSE);
    // The owner takes input again as soon as the dialog ends, as with the desktop's dialogs, also when the loop
    // returns only later (another window's dialog opened meanwhile runs a loop inside this one).
    bool released = false;
    const auto release = [&] {
        if (released)
            return;
        released = true;
        if (reenable && ::IsWindow(owner)) {
            ::EnableWindow(owner, TRUE);
            ::SetActiveWindow(owner);
        }
    };
    {
        NestedLoopScope nested;
        BoxWatch boxes(dialog);
        QEventLoop loop;
        // Ends with the dialog: answered, closed from the desktop, or closed with its owner (see
        // FinishDestroyRecursive).
        QObject::connect(&dialog, &QDialog::finished, &loop, [&] {
            loop.quit();
            release();
        });
        dialog.show();
        if (dialog.isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    // A loop ended by the end of the program leaves the dialog unanswered; it closes now, before its caller goes on.
    if (dialog.isVisible())
        dialog.hide();
    release();
    return dialog.result();
}

void RejectToolkitDialog(QDialog& dialog) {
    // The boxes first, the last shown first: each runs a loop inside the dialog's, which returns only after them.
    std::vector<QPointer<QDialog>> boxes;
    for (QWidget* top = &dialog; QDialog* box = BoxHeldOver(*top); top = box)
        boxes.emplace_back(box);
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (*it)
            (*it)->reject();
    }
    dialog.reject();
}

}  // namespace platform::detail
