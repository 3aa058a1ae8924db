// A grouped list as the derived lists use it: items added under the list lock, a cell painter that draws a
// picture placeholder, the name and the status line, and counters of what the base asked it to draw.
#pragma once

#include "ui/GroupListCtrl.h"
#include "ui/ResManager.h"

namespace ui_testing {

// Distinct colours for the list's brushes, so each state can be told apart in a grab.
constexpr Gdiplus::ARGB kHeaderBk = 0xFF3060A0;
constexpr Gdiplus::ARGB kListBk = 0xFFFAFBFB;
constexpr Gdiplus::ARGB kSelectedBk = 0xFF00A000;
constexpr Gdiplus::ARGB kHoverBk = 0xFFA0A000;

class TestGroupList : public CGroupListCtrl {
public:
    GroupListEntry* AddItem(GroupListEntry* group, const CString& name, const CString& status = CString()) {
        auto* item = new GroupListEntry;
        item->nKind = GroupListEntry::kItem;
        item->strText = name;
        item->strSubText = status;
        item->strKey = name;
        item->nGroupIndex = FindGroupIndex(group);
        {
            CSingleLock lock(&m_lock, TRUE);
            m_items[item->nGroupIndex].push_back(item);
        }
        UpdateLayout();
        return item;
    }
    void SetTestColours() {
        m_pHeaderBkBrush->SetColor(Gdiplus::Color(kHeaderBk));
        m_pListBkBrush->SetColor(Gdiplus::Color(kListBk));
        m_pSelectedBrush->SetColor(Gdiplus::Color(kSelectedBk));
        m_pHoverBrush->SetColor(Gdiplus::Color(kHoverBk));
    }
    // The fonts and colours the friend list uses.
    void SetFriendListStyle() {
        const Gdiplus::ARGB header = 0xFF5B5D61, name = 0xFF222222, status = 0xFF8A8C90, extra = 0xFF2C8BBF;
        GroupListStyle style;
        style.pairs[0] = {CResManager::GetGlobalGdipFont(L"gulim.bold.12"), &header};
        style.pairs[1] = {CResManager::GetGlobalGdipFont(L"dotum.bold.12"), &name};
        style.pairs[2] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &status};
        style.pairs[3] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &extra};
        style.pairs[4] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &extra};
        SetStyle(style);
    }

    void DrawListItem(GroupListEntry* entry, Gdiplus::Graphics* g, int xOffset) override {
        ++m_nDrawn;
        if (!m_bDrawContent)
            return;
        const CRect& r = entry->rect;
        Gdiplus::SolidBrush face{Gdiplus::Color(0xFF9FC5E0)};
        g->FillEllipse(&face, static_cast<Gdiplus::REAL>(r.left + m_fThumbLeft - xOffset),
                       static_cast<Gdiplus::REAL>(r.top + m_fThumbTop), static_cast<Gdiplus::REAL>(m_nThumbWidth),
                       static_cast<Gdiplus::REAL>(m_nThumbHeight));
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        const Gdiplus::RectF nameBox(r.left + m_fNameLeft - xOffset, r.top + m_fNameTop,
                                     static_cast<Gdiplus::REAL>(r.Width()) - m_fNameLeft - 8, 16);
        if (m_pItemFonts[0])
            g->DrawString(entry->strText, entry->strText.GetLength(), m_pItemFonts[0], nameBox, &format,
                          m_pStyleBrush5);
        const Gdiplus::RectF statusBox(nameBox.X, nameBox.Y + 18, nameBox.Width, 15);
        if (m_pItemFonts[1])
            g->DrawString(entry->strSubText, entry->strSubText.GetLength(), m_pItemFonts[1], statusBox, &format,
                          m_pStyleBrush6);
    }
    void DrawOverlay(Gdiplus::Graphics*) override { ++m_nOverlays; }

    bool m_bDrawContent = false;
    int m_nDrawn = 0;
    int m_nOverlays = 0;
};

}  // namespace ui_testing
