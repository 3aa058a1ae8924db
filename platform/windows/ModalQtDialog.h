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
// The window of the toolkit's own that holds the top-level window now: the dialog shown over it (see ExecOverOwner)
// or, while that dialog shows a box of its own, the box; null when none is up.
QWidget* ToolkitWindowOver(HWND top);
// Raises a window of the toolkit's own and gives it the keyboard, as the desktop brings a modal window forward.
void BringToolkitWindowForward(QWidget& window);
// Runs the dialog as the desktop's common dialogs run: only the owner (when there is one) takes no input meanwhile,
// every other window of the program goes on working, and the owner is active again afterwards; the dialog stays
// above its owner and out of the taskbar. A box the dialog shows from inside itself (a warning, the question before
// writing over a file) holds only the dialog in the same way. The dialog's result code; rejected when the owner went
// meanwhile or the program is ending.
int ExecOverOwner(QDialog& dialog, HWND owner);
// Ends a dialog run by ExecOverOwner unanswered, with the boxes it shows, as when its owner goes.
void RejectToolkitDialog(QDialog& dialog);

}  // namespace platform::detail
