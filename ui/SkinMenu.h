// CSkinMenu: turns a pop-up menu into an owner-drawn one in the skin's look: a light background, an icon column
// with the check mark image, rounded highlight boxes in the skin colour, gradient separators and right-aligned
// shortcut texts. Owners attach it to a menu, set checks and grey states, convert, track and destroy it; the
// framework routes the owner's WM_MEASUREITEM and WM_DRAWITEM for the items here.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"

// One converted item, handed to the menu as the item's data.
struct tagSkinMenuItem {
    int nID = 0;        // the command id; 0 for separators and for items that open a sub-menu
    int nState = 0;     // the item's state before the conversion (MF_GRAYED, MF_DISABLED, MF_CHECKED ...)
    int nPosition = 0;  // zero-based position in its menu
};

class CSkinMenu : public CMenu {
public:
    CSkinMenu() = default;
    ~CSkinMenu() override;
    CSkinMenu(const CSkinMenu&) = delete;
    CSkinMenu& operator=(const CSkinMenu&) = delete;

    // Makes every item of the attached menu owner-drawn, its sub-menus too. Checks and grey states set later are
    // not shown.
    void ConvertToOwnerDraw();
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    int GetWidestWidth() const { return m_nWidestWidth; }

    static constexpr int kItemHeight = 23;
    static constexpr int kSeparatorHeight = 2;
    // Added to the widest text: the icon column on the left and room on the right.
    static constexpr int kTextPadding = 46;

private:
    std::vector<tagSkinMenuItem*> m_items;
    std::vector<CSkinMenu*> m_subMenus;
    int m_nWidestWidth = 0;
};

// Tracks the pop-up menu at (x, y) for the owner: owner-drawn in the skin's look while the skin colour is in use,
// plain otherwise. The menu stays the caller's. Returns what TrackPopupMenu returns: the chosen command when the
// flags hold TPM_RETURNCMD.
BOOL TrackSkinPopupMenu(CMenu* popup, UINT flags, int x, int y, CWnd* owner);
