#include "platform/windows/ModalQtDialog.h"

#include <QDialog>

#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WindowGuard.h"

namespace platform::detail {

QWidget* DialogParentOf(HWND owner) {
    WindowRecord* rec = owner ? FindLive(owner) : nullptr;
    return rec ? rec->frame : nullptr;
}

int ExecOverOwner(QDialog& dialog, HWND owner) {
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable)
        ::EnableWindow(owner, FALSE);
    int answer;
    {
        NestedLoopScope nested;
        answer = dialog.exec();
    }
    if (reenable && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    return answer;
}

}  // namespace platform::detail
