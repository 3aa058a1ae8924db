/*
 * Sizes and paints the parts of one bubble in a device context. The caller passes one rectangle
 * from part to part and each takes its share: the picture moves the left edge, the header row
 * moves the top, and the frame insets what is left for the text. With measure set, picture, header
 * and frame are not painted but the rectangle still changes, so sizing and painting follow the
 * same steps. CreateFonts has to run before text is measured or drawn, and the outer margins are
 * the list's static ones.
 */
#include "bubbles/BubbleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "bubbles/VorbelListCtrl.h"

namespace {

// The picture's square, with one free pixel on each side: the picture itself is fitted into 36 by
// 36.
constexpr int kPictureBox = 38;
// The list's MeasureItem and DrawItem use this height as a plain 24, so the three must change
// together.
constexpr int kHeaderHeight = 24;
// The strip beside the bubble that DrawSkin leaves unfilled and ApplyFrame keeps free of text.
// MeasureItem adds the same 9 to the width.
constexpr int kTail = 9;

void HorizontalLine(CDC* dc, int x0, int x1, int y, COLORREF color) {
    dc->FillSolidRect(CRect(x0, y, x1, y + 1), color);
}

}  // namespace

long CopyFontFaceName(wchar_t* buffer, const wchar_t* face) {
    if (!buffer)
        return kStrsafeInsufficientBuffer;
    const std::size_t length = face ? std::wcslen(face) : 0;
    const std::size_t kept = std::min<std::size_t>(length, 31);
    // A null face has a kept length of 0, so nothing is read from the empty literal and the buffer
    // ends up as an empty string.
    std::wmemcpy(buffer, face ? face : L"", kept);
    buffer[kept] = 0;
    return length > 31 ? kStrsafeInsufficientBuffer : 0;
}

CBubbleRenderer::~CBubbleRenderer() = default;

// Returns 0 at the first font that cannot be made and keeps those made before it. A font that
// already has a handle is skipped, so a second call only makes what is still lacking.
int CBubbleRenderer::CreateFonts(CVorbelListCtrl* owner) {
    m_owner = owner;
    struct Spec {
        CFont* font;
        int height;
        BYTE precision;
        BYTE quality;
    };
    const Spec specs[] = {{&m_mainFont, 11, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY},
                          {&m_rowFont, 11, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY},
                          {&m_smallFont, 10, OUT_TT_ONLY_PRECIS, PROOF_QUALITY},
                          {&m_nameFont, 11, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY}};
    for (const Spec& spec : specs) {
        if (spec.font->GetSafeHandle())
            continue;
        HFONT font = ::CreateFontW(spec.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, spec.precision,
                                   CLIP_DEFAULT_PRECIS, spec.quality, DEFAULT_PITCH, L"dotum");
        if (!font || !spec.font->Attach(font))
            return 0;
    }
    return 1;
}

// Gives MeasureItem the width a bubble may use. Messages of side 1 also leave a strip free at the
// right, 65 pixels without side text and 51 with it: in a 400 pixel view with no margins such a
// message without side text gets 0 to 335.
void CBubbleRenderer::AdjustTextRect(CRect* rect, const CBubbleItem* item) const {
    if (!rect || !item)
        return;
    rect->left += CVorbelListCtrl::s_margins.left;
    rect->right -= CVorbelListCtrl::s_margins.right;
    if ((item->kind == 1 || item->kind == 2 || item->kind == 8) && item->side == 1)
        rect->right -= item->sideText.empty() ? 65 : 51;
}

// Needs item->width from the last measurement. Side 0 keeps the left edge and side 1 the right
// edge; a side other than 0, 1 or 2 leaves the rectangle as it is.
void CBubbleRenderer::AlignRectToSide(CRect* rect, const CBubbleItem* item) const {
    if (!rect || !item)
        return;
    if (item->side == 0)
        rect->right = rect->left + item->width;
    else if (item->side == 1)
        rect->left = rect->right - item->width;
    else if (item->side == 2) {
        // The middle is counted from x = 0, not from rect->left: a right edge of 400 and a width
        // of 100 give 150 to 250.
        rect->left = rect->right / 2 - item->width / 2;
        rect->right = rect->left + item->width;
    }
}

// The rectangle gives up 38 pixels only when there is a picture that can be shown. The list passes
// measure for a bubble that continues the one above, which keeps its text indented without drawing
// the picture again.
void CBubbleRenderer::DrawSenderPicture(CDC* dc, CRect* rect, CBubbleItem* item, int measure) {
    if (!dc || !item || !rect || item->side == 1)
        return;
    if (item->senderId.empty() && item->kind != 2)
        return;
    tagCXIMAGE_INFO* entry = m_owner ? m_owner->LookupUserPicture(CString(item->senderId.str().c_str())) : nullptr;
    if (!entry || !entry->picture || entry->picture->GetLastStatus() != Gdiplus::Ok)
        return;
    const CRect box(rect->left, rect->top, rect->left + kPictureBox, rect->top + kPictureBox);
    if (!measure) {
        Gdiplus::Image* picture = entry->picture;
        // A size of 0 counts as 1, which keeps the divisions below defined.
        const double pw = std::max(1u, picture->GetWidth()), ph = std::max(1u, picture->GetHeight());
        const double inner = kPictureBox - 2;
        // The smaller factor keeps the proportions and lets both sides fit; small pictures are
        // enlarged. A 72 by 36 picture gets 0.5, becomes 36 by 18 and is drawn 10 pixels below the
        // box's top.
        const double scale = std::min(inner / pw, inner / ph);
        const int w = static_cast<int>(std::lround(pw * scale)), h = static_cast<int>(std::lround(ph * scale));
        Gdiplus::Graphics g(dc->GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
        g.DrawImage(picture, Gdiplus::Rect(box.left + 1 + (static_cast<int>(inner) - w) / 2,
                                           box.top + 1 + (static_cast<int>(inner) - h) / 2, w, h));
        item->pictureRect = box;
    }
    rect->left += kPictureBox;
}

// Without a sender name there is no row and the rectangle stays as it is. While measuring, top and
// bottom both move by 24, so the height does not change and MeasureItem adds the row itself. While
// drawing only the top moves, because the row is already part of the bubble's height.
void CBubbleRenderer::DrawHeaderRow(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure) {
    if (!dc || !item || !rect || item->senderName.empty())
        return;
    CRect row(rect->left, rect->top, rect->right, rect->top + kHeaderHeight);
    rect->top += kHeaderHeight;
    if (measure) {
        rect->bottom += kHeaderHeight;
        return;
    }
    // The row is not held to the bubble's width: for side 1 it reaches a full width to the left of
    // the bubble's right end, otherwise it runs to 9 pixels before the right edge. A short message
    // therefore still has room for name and time.
    if (item->side == 1) {
        row.left = rect->right - 9 - width;
        row.right = rect->right - 9;
    } else {
        row.left = rect->left + 9;
        row.right = width - 9;
    }
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* old = dc->SelectObject(&m_nameFont);
    COLORREF oldColor = dc->SetTextColor(0xA3A19F);
    CRect name = row;
    // Keeps the last 60 pixels for the time, which is drawn right-aligned in the same row; a long
    // name is cut with an ellipsis before it.
    name.right -= 60;
    dc->DrawText(CString(item->senderName.c_str()), &name,
                 DT_WORD_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(&m_smallFont);
    dc->SetTextColor(0xA0A0A3);
    CRect time = row;
    dc->DrawText(CString(item->timeText.str().c_str()), &time, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    dc->SetTextColor(oldColor);
    if (old)
        dc->SelectObject(old);
    dc->SetBkMode(oldMode);
}

void CBubbleRenderer::DrawSkin(CDC* dc, const CRect& rect, const CBubbleItem* item) {
    // The skin's image sets start empty, so only the fill between the corners shows.
    CRect skin = rect;
    if (item->side == 1)
        skin.right -= kTail;
    else
        skin.left += kTail;
    // COLORREF has blue in its high byte, so 0x8EF5FF is a light yellow. For sides 0 and 1 these
    // are the backgrounds AddItem gives the message block; change both together or the text sits
    // on a patch of another colour.
    if (item->leftSide == 0)
        dc->FillSolidRect(skin, 0x8EF5FF);
    else if (item->leftSide == 1)
        dc->FillSolidRect(skin, 0xFBFBFB);
}

// Paints the frame on the whole rectangle first, then shrinks it to the text area. With margins of
// 10 and side 0, a bubble from 0 to 200 leaves 19 to 190 for text. What is taken here must equal
// what MeasureItem adds to the width, or the text wraps differently when drawn.
void CBubbleRenderer::ApplyFrame(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure) {
    if (!dc || !item || !rect)
        return;
    if (item->kind == 1 || item->kind == 8) {
        if (!measure)
            DrawSkin(dc, *rect, item);
        rect->left += item->innerMargins.left;
        rect->top += item->innerMargins.top;
        rect->right -= item->innerMargins.right;
        rect->bottom -= item->innerMargins.bottom;
        if (item->side == 1)
            rect->right -= kTail;
        else
            rect->left += kTail;
    } else if (item->kind == 2) {
        rect->left += item->innerMargins.left;
        rect->top += item->innerMargins.top;
        rect->right -= item->innerMargins.right;
        rect->bottom -= item->innerMargins.bottom;
    } else if (item->kind == 3) {
        // Kind 3 is a rule across the whole view, independent of the bubble's own width.
        if (!measure)
            HorizontalLine(dc, 0, width, rect->top + 8, 0xE1E1E1);
        rect->top += 3;
    }
}

// Measuring and drawing both select the item's own font first; with different fonts the lines
// would break at different places. The caller passes one selection counter from bubble to bubble,
// and the block's result goes back unchanged.
int CBubbleRenderer::RenderMessageBlock(CDC* dc, CRect* rect, CBubbleItem* item, int* selection, int measure,
                                        CPoint a, CPoint b) {
    if (!dc || !item || !rect)
        return 0;
    HGDIOBJ old = item->font ? dc->SelectObject(static_cast<HGDIOBJ>(item->font)) : nullptr;
    const COLORREF oldColor = dc->SetTextColor(item->textColor);
    const int result = item->messageBlock.Render(dc, rect, selection, 0, measure, a, b);
    dc->SetTextColor(oldColor);
    if (old)
        dc->SelectObject(old);
    return result;
}

// While measuring, the rectangle is replaced by the text's size, starting at 0, 0. While drawing
// it is only read, as the bubble that the text stands beside. Font and colour are selected before
// the block reads its defaults from the context.
void CBubbleRenderer::RenderSideText(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure) {
    if (!dc || !item || !rect)
        return;
    CFont* old = dc->SelectObject(&m_mainFont);
    const COLORREF oldColor = dc->SetTextColor(item->textColor);
    item->sideBlock.ReadDefaultsFromDC(dc);
    CRect measured(0, 0, width, 0);
    int none = 0;
    item->sideBlock.Render(dc, &measured, &none, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    if (measure) {
        *rect = measured;
    } else if (!item->sideText.empty()) {
        const int right = CVorbelListCtrl::s_margins.right + (item->kind == 8 ? 15 : 0);
        const int left = CVorbelListCtrl::s_margins.left + (item->kind == 8 ? 15 : 0);
        CRect box;
        // The text keeps 7 pixels from the bubble and starts 31 below the row's top, that is 7
        // below a 24 pixel header. This counts on the header row not having been taken off yet, so
        // draw the side text before DrawHeaderRow.
        if (item->side == 0)
            box = CRect(rect->right + 7, rect->top + 31, width - right, rect->bottom);
        else if (item->side == 1)
            box = CRect(left, rect->top + 31, rect->left - 7, rect->bottom);
        else
            box = CRect(rect->left, rect->top + 31, rect->right, rect->bottom);
        int selection = 0;
        // Render gets a copy to work on, because the cached rectangle below must be the whole box.
        CRect layout = box;
        item->sideBlock.Render(dc, &layout, &selection, 0, 0, CPoint(10000000, 10000000),
                               CPoint(10000000, 10000000));
        item->sideBlock.m_cachedRect = box;
    }
    dc->SetTextColor(oldColor);
    if (old)
        dc->SelectObject(old);
}

// While measuring, the bottom grows by the text's height and 3 pixels of space: 12 becomes 15.
// Empty text empties the rectangle, which MeasureItem reads as a height of 0.
void CBubbleRenderer::RenderThirdBlock(CDC* dc, CRect* rect, CBubbleItem* item, int measure) {
    if (!dc || !item || !rect)
        return;
    if (item->thirdText.empty()) {
        rect->SetRectEmpty();
        return;
    }
    CFont* old = dc->SelectObject(&m_smallFont);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    item->thirdBlock.ReadDefaultsFromDC(dc);
    CRect band(rect->left, rect->top, rect->right, rect->top + (measure ? 14 : 28));
    int none = 0;
    CRect measured = band;
    item->thirdBlock.m_cachedRect = CRect(0, 0, 0, 0);
    item->thirdBlock.Render(dc, &measured, &none, 0, 1, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    if (measure) {
        rect->bottom = rect->bottom + 3 + measured.Height();
    } else {
        // The block stands on the rectangle's bottom edge, which is why it is measured again
        // before it is drawn.
        CRect box(rect->left, rect->bottom - measured.Height(), rect->right, rect->bottom);
        if (item->side == 1)
            box.OffsetRect(rect->right - measured.right, 0);
        none = 0;
        item->thirdBlock.Render(dc, &box, &none, 0, 0, CPoint(10000000, 10000000), CPoint(10000000, 10000000));
    }
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

// A short stamp leaves parts empty instead of letting substr throw. "20240305" gives "2024년 03월
// 05일".
std::wstring CBubbleRenderer::FormatDateRow(const std::wstring& stamp) {
    auto part = [&](std::size_t from, std::size_t count) {
        return from < stamp.size() ? stamp.substr(from, count) : std::wstring();
    };
    return part(0, 4) + L"년 " + part(4, 2) + L"월 " + part(6, 2) + L"일";
}

// Takes 22 of the 27 pixels the list reserves for a date line. MeasureItem adds those itself, so
// there is nothing to do here when measuring.
void CBubbleRenderer::DrawDateRow(CDC* dc, int top, int width, const std::wstring& stamp, int measure) {
    if (!dc || measure)
        return;
    const CRect row(0, top, width, top + 22);
    dc->FillSolidRect(row, 0xF3F3F2);
    HorizontalLine(dc, row.left, row.right, row.bottom - 1, 0xE6E6E6);
    CFont* old = dc->SelectObject(&m_rowFont);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(0x7A7878);
    CRect text(row.left, row.top + 5, row.right, row.bottom);
    dc->DrawText(CString(FormatDateRow(stamp).c_str()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

// Sets the rectangle to the row in both modes; the list reads its height when measuring and its
// bottom when drawing.
void CBubbleRenderer::DrawNoticeRow(CDC* dc, CRect* rect, const std::wstring& text, int width, int offset,
                                    int measure) {
    if (!dc || !rect)
        return;
    CRect row(0, rect->top + offset, width, rect->top + offset + 25);
    CFont* old = dc->SelectObject(&m_rowFont);
    CRect calc(0, 0, 0, 0);
    dc->DrawText(CString(text.c_str()), &calc, DT_CALCRECT | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    // The number of lines is estimated from the unwrapped width. Text 700 wide and 14 high in a
    // width of 300 counts as 3 lines, which makes the row 14 * 3 + 12 = 54 high instead of 25.
    if (width > 0 && calc.Width() > width)
        row.bottom = row.top + calc.Height() * (calc.Width() / width + 1) + 12;
    *rect = row;
    if (!measure) {
        dc->FillSolidRect(row, 0xF2F0F0);
        HorizontalLine(dc, row.left, row.right, row.bottom - 1, 0xE5E3E3);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = dc->SetTextColor(0x7B7978);
        CRect box(row.left, row.top + 6, row.right, row.bottom);
        dc->DrawText(CString(text.c_str()), &box, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldMode);
    }
    if (old)
        dc->SelectObject(old);
}
