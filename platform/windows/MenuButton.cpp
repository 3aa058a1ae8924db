/*
 * Turns the button's own click into a tracked pop-up menu and decides from the outcome whether the
 * parent is notified; other notifications go to CButton.
 */
#include "platform/windows/MenuButton.h"

#include "platform/windows/Menu.h"

IMPLEMENT_DYNAMIC(CMFCMenuButton, CButton)

BOOL CMFCMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && m_hMenu) {
        CRect rc;
        GetWindowRect(&rc);
        const POINT at = m_bRightArrow ? POINT{rc.right, rc.top} : POINT{rc.left, rc.bottom};
        // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, so 0
        // means dismissed.
        m_nMenuResult = static_cast<int>(
            ::TrackPopupMenu(m_hMenu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
        // A dismissed menu is not a click the parent hears of.
        if (m_nMenuResult == 0) {
            if (result)
                *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}
