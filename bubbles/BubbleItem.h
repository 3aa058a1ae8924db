// One chat message on screen: CBubbleItem with its texts, each laid out by a CBubbleTextBlock (a markup engine
// with its source text, cut to 1200 UTF-16 units).
#pragma once

#include <string>

#include "bubbles/VorbelParserMngr.h"

class CVorbelListCtrl;

class CBubbleTextBlock : public CVorbelParserMngr {
public:
    CBubbleTextBlock() = default;

    // Keeps the first 1200 UTF-16 units (never half a character; an entity counts as its character) and has the
    // block parsed again.
    int SetText(const std::wstring& text);
    // Lays the block out in rect; measuring: rect becomes the text's bounds (or the cached rectangle when the
    // width is unchanged, returning 0); painting: the runs are drawn. The engine's fonts are dropped afterwards.
    int Render(CDC* dc, CRect* rect, int* selection, int unused, int measure, CPoint a, CPoint b);
    const std::wstring& GetText() const { return m_text; }
    // Parses the text into runs when that has not happened yet (no layout: the runs have no places).
    void EnsureParsed() {
        if (!IsParsed())
            ParseSource(m_text, m_markup);
    }

    std::wstring m_text;
    int m_maxLength = 1200;
    int m_markup = 1;
    int m_selectable = 0;
    CRect m_cachedRect;
};

struct CBubbleItem {
    int index = -1;
    int serial = 0;
    int blockNumber = 0;
    int height = 0, width = 0, sideBlockWidth = 0;
    COLORREF textColor = 0;
    CRect rowRect;
    int contentTop = 0;  // top of the row in the list's content, kept by the list for painting
    // The list width the row was measured at; at another width its height is only an estimate.
    int layoutWidth = 0;
    CRect pictureRect;
    int side = 0;
    short leftSide = 0;
    int kind = 0;
    int progress = 0;
    std::wstring messageText;
    CBubbleTextBlock messageBlock;
    std::wstring sideText;
    CBubbleTextBlock sideBlock;
    std::wstring senderName;
    std::wstring notice;
    std::wstring thirdText;
    CBubbleTextBlock thirdBlock;
    std::wstring senderId;
    std::wstring timeText;
    std::wstring timeStamp;
    CVorbelListCtrl* owner = nullptr;
    CRect innerMargins;
    int hover = 0;
    HFONT font = nullptr;
    std::wstring userData;

    CBubbleItem();
};
