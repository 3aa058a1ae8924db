// Inside the platform layer only: the common dialogs run Qt's own dialogs inside the program, over the owner's
// top-level window.
#pragma once

#include "platform/base/Win32Types.h"

class QDialog;
class QWidget;

namespace platform::detail {

// The Qt widget a dialog over this top-level window is parented to; null without a live window.
QWidget* DialogParentOf(HWND owner);
// Marks a window of the toolkit's own that has an owner as the program's owned windows are marked: no taskbar or
// pager entry of its own (it comes and goes with its owner's). Before the window is shown.
void MarkOwnedToolkitWindow(QWidget& window);
// The dialog of the toolkit's own shown over the top-level window (see ExecOverOwner); null when none is up.
QDialog* ToolkitDialogOver(HWND top);
// Runs the dialog as the desktop's common dialogs run: only the owner (when there is one) takes no input meanwhile,
// every other window of the program goes on working, and the owner is active again afterwards; the dialog stays
// above its owner and out of the taskbar. The dialog's result code; rejected when the owner went meanwhile or the
// program is ending.
int ExecOverOwner(QDialog& dialog, HWND owner);

}  // namespace platform::detail
