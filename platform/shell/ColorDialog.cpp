#include "platform/shell/ColorDialog.h"

#include <QColorDialog>

#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_dwFlags(flags), m_color(initial) {
    m_pParentWnd = parent;
}

CColorDialog::~CColorDialog() = default;

INT_PTR CColorDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);

    // Without CC_RGBINIT the picker starts at black, whatever colour was given.
    const COLORREF start = (m_dwFlags & CC_RGBINIT) ? m_color : 0;
    QColorDialog dialog(QColor(GetRValue(start), GetGValue(start), GetBValue(start)),
                        platform::detail::DialogParentOf(owner));
    // Qt's own picker always shows the custom-colour part, which is what CC_FULLOPEN asks for; it also looks the
    // same on every desktop.
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);

    const int answer = platform::detail::ExecOverOwner(dialog, owner);
    if (answer != QDialog::Accepted)
        return IDCANCEL;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return IDCANCEL;
    m_color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return IDOK;
}
