#include "platform/windows/ModalQtDialog.h"

#include <QDialog>
#include <QEventLoop>

#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WindowGuard.h"
#include "platform/windows/X11Stacking.h"

namespace platform::detail {

QWidget* DialogParentOf(HWND owner) {
    WindowRecord* rec = owner ? FindLive(owner) : nullptr;
    return rec ? rec->frame : nullptr;
}

void MarkOwnedToolkitWindow(QWidget& window) {
    X11SetNetStates(window.winId(), {{"_NET_WM_STATE_SKIP_TASKBAR", true}, {"_NET_WM_STATE_SKIP_PAGER", true}}, false);
}

QDialog* ToolkitDialogOver(HWND top) {
    WindowRecord* rec = FindLive(top);
    if (!rec || !rec->frame)
        return nullptr;
    for (QDialog* dialog : rec->frame->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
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

}  // namespace platform::detail
