#include "bubbles/BubbleItem.h"

#include "bubbles/BubbleMarkup.h"

namespace {

// Wide text is UTF-32 here; the cut counts UTF-16 units as stored messages do, so a character outside the Basic
// Multilingual Plane counts twice and is kept whole or not at all. An entity counts as the one character it
// stands for, so escaped text keeps as many characters as the person wrote and never ends in half an entity.
std::wstring CutUtf16(const std::wstring& text, int units) {
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const wchar_t shown = text[i] == L'&' ? DecodeBubbleEntityAt(text, i, &length) : 0;
        if (!shown)
            length = 1;
        const int n = static_cast<unsigned>(shown ? shown : text[i]) > 0xFFFF ? 2 : 1;
        if (used + n > units)
            break;
        used += n;
        i += length;
    }
    return text.substr(0, i);
}

}  // namespace

CBubbleItem::CBubbleItem() {
    messageBlock.m_selectable = 1;
    sideBlock.m_selectable = 0;
}

int CBubbleTextBlock::SetText(const std::wstring& text) {
    m_text = CutUtf16(text, m_maxLength);
    SetParsed(0);
    return 1;
}

int CBubbleTextBlock::Render(CDC* dc, CRect* rect, int* selection, int, int measure, CPoint a, CPoint b) {
    if (!rect)
        return 0;
    if (measure && m_cachedRect.Width() == rect->Width() && IsParsed() && !m_cachedRect.IsRectNull()) {
        *rect = m_cachedRect;
        return 0;
    }
    if (m_text.empty()) {
        rect->SetRectEmpty();
        m_cachedRect = *rect;
        return 0;
    }
    // A repaint of an unchanged block, the same width and no selection being made, moves the runs where they go
    // now: only the drawing is done again.
    const CPoint none(10000000, 10000000);
    const bool plainPaint = !measure && a == none && b == none && (!selection || *selection == 0);
    if (plainPaint && CanMoveLayout(dc, *rect, m_markup)) {
        MoveLayout(*rect);
        const int result = PaintRuns(dc, *rect);
        m_cachedRect = *rect;
        DeleteFonts();
        return result;
    }
    int result = 0;
    if (Layout(dc, *rect, m_text, &m_markup, selection, m_selectable ? 0 : 1, a, b)) {
        if (measure) {
            *rect = Bounds();
            m_cachedRect = *rect;
            result = 1;
        } else {
            if (plainPaint)
                KeepLayoutForPaint(dc);
            result = PaintRuns(dc, *rect);
            m_cachedRect = *rect;
        }
    } else {
        m_cachedRect = *rect;
    }
    DeleteFonts();
    return result;
}
