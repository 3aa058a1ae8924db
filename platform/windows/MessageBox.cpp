// The platform's message box, for the few places that show one before the program's own skinned box exists.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WindowGuard.h"

// Maps the MB_ flags onto a QMessageBox, runs it modally and translates the pressed button back to
// an ID value.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // Widgets need a QApplication; without one nothing is shown and the caller sees a cancelled
    // box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;
    QWidget* parent = nullptr;
    // The parent is the owner's top-level frame, not the owner itself; with no live record the box
    // has no parent.
    if (auto* rec = platform::detail::FindLive(platform::detail::TopLevelOf(owner))) parent = rec->frame;
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdWString(caption ? caption : L""));
    box.setText(QString::fromStdWString(text ? text : L""));
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        // Plain MB_OK and unknown types get a single OK button.
        default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    // The third-button flag is tested first. The index is zero-based, so MB_YESNO with
    // MB_DEFBUTTON3 gives 2, which is past its two choices and sets no default.
    int defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex < static_cast<int>(choices.size())) box.setDefaultButton(choices[defaultIndex].button);
    // An owned box has no taskbar entry of its own, as the program's own windows with an owner have none.
    if (parent)
        platform::detail::MarkOwnedToolkitWindow(box);
    int answer;
    {
        // Scoped to the block so that it covers exec() and ends before the answer is translated.
        platform::NestedLoopScope nested;
        answer = box.exec();
    }
    for (const auto& c : choices) {
        if (answer == c.button) return c.id;
    }
    // Reached when the answer matches none of the offered buttons. A box without a Cancel button,
    // such as MB_YESNO, can therefore still return IDCANCEL.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}
