// CMFCMenuButton: a push button that opens a pop-up menu when clicked and tells its parent (BN_CLICKED) only when
// an item was chosen; the parent reads the chosen command from m_nMenuResult. An arrow on its face shows where the
// menu opens.
#pragma once

#include "platform/windows/Controls.h"

class CMFCMenuButton : public CButton {
    DECLARE_DYNAMIC(CMFCMenuButton)
public:
    CMFCMenuButton() = default;

    // The pop-up the button opens (not owned); null opens nothing and passes every click on.
    HMENU m_hMenu = nullptr;
    // The command chosen on the last click; 0 when the menu was dismissed.
    int m_nMenuResult = 0;
    // The arrow points right and the menu opens beside the button instead of below it.
    BOOL m_bRightArrow = FALSE;
    // The platform's own pop-up menu, not the application's styled one.
    BOOL m_bOSMenu = TRUE;

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
