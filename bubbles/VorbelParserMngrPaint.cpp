// The bubble engine's paint: characters in their cells, words from their shaping, and objects.
#include <algorithm>
#include <climits>
#include <cmath>

#include "bubbles/VorbelListCtrl.h"
#include "bubbles/VorbelParserMngrInternal.h"
#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"
#include "ui/ResManager.h"

using namespace bubble_engine;

int CVorbelParserMngr::PaintRuns(CDC* dc, const CRect&) {
    if (!dc)
        return 0;
    CRect clip;
    const bool clipped = dc->GetClipBox(&clip) != NULLREGION && !clip.IsRectEmpty();
    // Characters are drawn from their cells' top-left corners.
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    std::wstring text;
    std::vector<INT> advances;
    for (std::size_t index = 0; index < m_runs.size();) {
        const tagBubbleRun& run = m_runs[index];
        if (clipped && (run.rect.bottom < clip.top || run.rect.top > clip.bottom)) {
            ++index;
            continue;
        }
        if (m_bidi && InAWord(index)) {
            // A word goes out a piece at a time, from the shaping its cells were measured in.
            const std::size_t end = DrawnPieceEnd(index, m_runs.size());
            PaintPiece(dc, index, end);
            index = end;
            continue;
        }
        if (LetterApart(index)) {
            // Letters measured apart go out together in the order they stand, each in its own cell: at a right-to-left
            // level the letter after one in the text stands left of it.
            const bool rightToLeft = (run.Level() & 1) != 0;
            const COLORREF color = StyleOf(run).GetTextColor(run.rect, m_hoverAreas);
            std::size_t end = index + 1;
            while (end < m_runs.size() && LetterApart(end) && m_runs[end].style == run.style &&
                   m_runs[end].rect.top == run.rect.top && (m_runs[end].Level() & 1) == (run.Level() & 1) &&
                   (rightToLeft ? m_runs[end].rect.right == m_runs[end - 1].rect.left
                                : m_runs[end].rect.left == m_runs[end - 1].rect.right) &&
                   StyleOf(m_runs[end]).GetTextColor(m_runs[end].rect, m_hoverAreas) == color)
                ++end;
            text.clear();
            advances.clear();
            for (std::size_t n = 0; n < end - index; ++n) {
                const tagBubbleRun& letter = m_runs[rightToLeft ? end - 1 - n : index + n];
                text += letter.text;
                advances.push_back(letter.rect.Width());
            }
            PaintCharacters(dc, run, m_runs[rightToLeft ? end - 1 : index].rect.left, text, advances,
                            ETO_IGNORELANGUAGE);
            index = end;
            continue;
        }
        // Neighbouring characters of one look on one line go out together, each in its own cell, up to a word.
        std::size_t end = index + 1;
        if (PlainCharacter(run)) {
            const COLORREF color = StyleOf(run).GetTextColor(run.rect, m_hoverAreas);
            while (end < m_runs.size() && !(m_bidi && InAWord(end)) && PlainCharacter(m_runs[end]) &&
                   m_runs[end].style == run.style && m_runs[end].rect.top == run.rect.top &&
                   m_runs[end].rect.left == m_runs[end - 1].rect.right &&
                   StyleOf(m_runs[end]).GetTextColor(m_runs[end].rect, m_hoverAreas) == color)
                ++end;
        }
        if (end - index == 1 && !PlainCharacter(run)) {
            PaintRun(dc, run);
        } else if (end - index == 1) {
            // A character on its own (a space between right-to-left words, say) is drawn as it is alone.
            text.assign(1, run.text == L'\t' ? L' ' : run.text);
            advances.assign(1, run.rect.Width());
            PaintCharacters(dc, run, run.rect.left, text, advances, ETO_IGNORELANGUAGE);
        } else {
            text.clear();
            advances.clear();
            for (std::size_t k = index; k < end; ++k) {
                text += m_runs[k].text == L'\t' ? L' ' : m_runs[k].text;
                advances.push_back(m_runs[k].rect.Width());
            }
            PaintCharacters(dc, run, run.rect.left, text, advances, 0);
        }
        index = end;
    }
    dc->SetTextAlign(oldAlign);
    return 1;
}

bool CVorbelParserMngr::LetterApart(std::size_t index) const {
    const tagBubbleRun& run = m_runs[index];
    if (!m_bidi || m_words[index] != kApart || run.selected)
        return false;
    const tagBubbleStyle& style = StyleOf(run);
    return !style.IsObject() && !style.isEmoticon && !style.italic && !style.hasBackground && style.align == 0;
}

bool CVorbelParserMngr::PlainCharacter(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    // A right-to-left letter that stands left to right (under an override) goes out on its own: drawn among others,
    // the platform would put it back in its own order.
    // A mark with no letter before it goes out on its own, its ink inside its cell (no character before the combining
    // marks' block is one).
    return run.text > 0 && run.text != L'\r' && run.text != L'\n' && !run.selected && !style.IsObject() &&
           !style.isEmoticon && !style.italic && !style.hasBackground && style.align == 0 &&
           !(m_bidi && platform::HasRightToLeft(std::wstring_view(&run.text, 1))) &&
           !(run.text >= 0x0300 && platform::ExtendsClusterBefore(static_cast<char32_t>(run.text)));
}

void CVorbelParserMngr::PaintPiece(CDC* dc, std::size_t from, std::size_t to) {
    const tagBubbleRun& first = m_runs[from];
    const tagBubbleStyle& style = StyleOf(first);
    int left = INT_MAX;
    for (std::size_t k = from; k < to; ++k) {
        const tagBubbleRun& run = m_runs[k];
        left = std::min<int>(left, run.rect.left);
        if (style.hasBackground)
            dc->FillSolidRect(
                CRect(run.rect.left, run.rect.top, run.rect.left + AdvanceOf(run, style), run.rect.bottom),
                style.backgroundColor);
    }
    // Every piece on a line was shaped when the line was laid out; one that could not be has nothing to show.
    if (const platform::ShapedText* shaped = DrawnShaping(from, to)) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = dc->SetTextColor(style.GetTextColor(first.rect, m_hoverAreas));
        shaped->Draw(dc->GetSafeHdc(), left, first.rect.top);
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldMode);
    }
    for (std::size_t k = from; k < to; ++k) {
        if (m_runs[k].selected)
            dc->InvertRect(m_runs[k].rect);
    }
}

void CVorbelParserMngr::PaintCharacters(CDC* dc, const tagBubbleRun& first, int left, const std::wstring& text,
                                        const std::vector<INT>& advances, UINT options) {
    const tagBubbleStyle& run = StyleOf(first);
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(run.GetTextColor(first.rect, m_hoverAreas));
    dc->ExtTextOut(left, first.rect.top, options, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                   advances.data());
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

void CVorbelParserMngr::PaintRun(CDC* dc, const tagBubbleRun& placed) {
    const tagBubbleStyle& run = StyleOf(placed);
    const CRect& r = placed.rect;
    if (run.isEmoticon) {
        tagCALLBACK_EVENT_HEADER* entry =
            CVorbelListCtrl::LookupCallbackEvent(CString(run.emoticonCode.c_str()), run.owner, run.itemNumber);
        if (entry && entry->picture) {
            Gdiplus::Graphics g(dc->GetSafeHdc());
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
            g.DrawImage(entry->picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        }
        if (entry && placed.selected)
            dc->InvertRect(r);
        return;
    }
    if (run.isImage) {
        if (run.icon && run.iconSize > 0) {
            const int dx = run.iconSize < r.Width() ? (r.Width() - run.iconSize) / 2 : 0;
            const int dy = run.iconSize < r.Height() ? (r.Height() - run.iconSize) / 2 : 0;
            if (run.iconSize <= 32)
                dc->FillSolidRect(r, RGB(0xF5, 0xF5, 0xF5));
            ::DrawIconEx(dc->GetSafeHdc(), r.left + dx, r.top + dy, run.icon, run.iconSize, run.iconSize, 0, nullptr,
                         DI_NORMAL);
        }
        if (run.picture && run.picture->GetLastStatus() == Gdiplus::Ok && r.Width() > 0) {
            Gdiplus::Graphics g(dc->GetSafeHdc());
            g.DrawImage(run.picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        }
        return;
    }
    if (run.isProgress) {
        dc->FillSolidRect(r, 0xD4D2D0);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(inner, 0xFFFFFF);
        if (run.progress > 0 && inner.Width() > 0) {
            CRect done = inner;
            done.right = inner.left + run.progress * inner.Width() / 100;
            dc->FillSolidRect(done, 0xD2B048);
        }
        return;
    }
    if (run.isButton) {
        Gdiplus::Image* picture = run.GetButtonImage(r, m_hoverAreas);
        if (!picture)
            return;
        Gdiplus::Graphics g(dc->GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
        g.DrawImage(picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        if (!run.labelText.empty()) {
            CFont* font = RunFont(dc, run);
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            CRect text(0, 0, 0, 0);
            dc->DrawText(CString(run.labelText.c_str()), &text,
                         DT_NOPREFIX | DT_CALCRECT | DT_EXTERNALLEADING | DT_NOCLIP | DT_BOTTOM);
            if (old)
                dc->SelectObject(old);
            const int x = r.left + 4;
            const int y = r.Height() <= text.Height()
                              ? r.top
                              : r.top + static_cast<int>(std::ceil((r.Height() - text.Height()) / 2.0));
            Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
            if (Gdiplus::Font* gdipFont = CResManager::GetGlobalGdipFont(L"dotum.11"))
                g.DrawString(run.labelText.c_str(), static_cast<INT>(run.labelText.size()), gdipFont,
                             Gdiplus::PointF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)), &black);
        }
        return;
    }
    if (run.isRule)
        return;
    const std::wstring text(DisplayTextOf(placed));
    if (text.empty() || text == L"\n" || text == L"\r")
        return;
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int oldMode = dc->SetBkMode(run.hasBackground ? OPAQUE : TRANSPARENT);
    const COLORREF oldBack = run.hasBackground ? dc->SetBkColor(run.backgroundColor) : 0;
    const COLORREF oldColor = dc->SetTextColor(run.GetTextColor(r, m_hoverAreas));
    CRect box = r;
    const UINT align = run.align == 1 ? DT_CENTER : run.align == 2 ? DT_RIGHT : DT_LEFT;
    if (run.isLabel) {
        dc->DrawText(CString(text.c_str()), &box,
                     align | DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
    } else if (align == DT_LEFT && text.find_first_of(L"\r\n") == std::wstring::npos) {
        // A character in its own cell needs no line breaking: drawn where it stands, as the text routine would. A mark
        // with no letter before it, as wide as its ink, has its ink drawn in its cell.
        std::wstring shown = text;
        std::replace(shown.begin(), shown.end(), L'\t', L' ');
        dc->TextOut(r.left - MarkInk(dc, placed).left, r.top, shown.c_str(), static_cast<int>(shown.size()));
    } else {
        dc->DrawText(CString(text.c_str()), &box, align | DT_NOPREFIX | DT_NOCLIP);
    }
    dc->SetTextColor(oldColor);
    if (run.hasBackground)
        dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
    if (placed.selected)
        dc->InvertRect(r);
}
