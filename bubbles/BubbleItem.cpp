#include "bubbles/BubbleItem.h"

namespace {

// Wide text is UTF-32 here; the cut counts UTF-16 units as stored messages do, so a character outside the Basic
// Multilingual Plane counts twice and is kept whole or not at all.
std::wstring CutUtf16(const std::wstring& text, int units) {
    int used = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const int n = static_cast<unsigned>(text[i]) > 0xFFFF ? 2 : 1;
        if (used + n > units)
            break;
        used += n;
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
    int result = 0;
    if (Layout(dc, *rect, m_text, &m_markup, selection, m_selectable ? 0 : 1, a, b)) {
        if (measure) {
            *rect = Bounds();
            m_cachedRect = *rect;
            result = 1;
        } else {
            result = PaintRuns(dc, *rect);
            m_cachedRect = *rect;
        }
    } else {
        m_cachedRect = *rect;
    }
    DeleteFonts();
    return result;
}
