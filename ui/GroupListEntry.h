// GroupListEntry: one group or one item of a grouped list, owned by the list. GroupListStyle: the fonts and colours
// an owner gives a grouped list once after creating it.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

struct GroupListEntry {
    enum Kind { kPlainGroup = 0, kUserGroup = 1, kItem = 2 };
    // Group states; an item's state holds only the selected bit.
    enum State { kOpen = 1, kOpening = 2, kClosed = 4, kClosing = 8, kSelected = 1 };

    int nKind = kPlainGroup;
    CString strText;     // group name, or the item's main text
    CString strSubText;  // the item's second line
    CString strKey;      // the item's key (a friend's or room's)
    int nState = 0;
    // A group's whole area with its header in content coordinates; an item's cell as its last paint laid it out.
    CRect rect{0, 0, 0, 0};
    Gdiplus::Bitmap* pThumbnail = nullptr;  // owned copy of the item's picture
    int nUserValue = 0;                     // group: non-zero shows the close button in its header
    int nSpare = 0;
    int nGroupIndex = -1;  // item: its group's position
    int nSpare2 = 0;

    bool IsGroup() const { return nKind != kItem; }
};

struct GroupListStyle {
    struct Pair {
        Gdiplus::Font* pFont = nullptr;
        const Gdiplus::ARGB* pColor = nullptr;
    };
    // 1: group headers; 2 to 5: the derived painters' fonts with the fifth, sixth, second and first brush colours.
    Pair pairs[5];
};
