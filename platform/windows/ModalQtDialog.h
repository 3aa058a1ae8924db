// Inside the platform layer only: the common dialogs run Qt's own dialogs inside the program, over the owner's
// top-level window.
#pragma once

#include "platform/base/Win32Types.h"

class QDialog;
class QWidget;

namespace platform::detail {

// The Qt widget a dialog over this top-level window is parented to; null without a live window.
QWidget* DialogParentOf(HWND owner);
// Runs the dialog modally. The owner takes no input meanwhile and is active again afterwards, as with any modal
// dialog; the dialog's result code.
int ExecOverOwner(QDialog& dialog, HWND owner);

}  // namespace platform::detail
