// CBubbleRenderer: draws (or, measuring, only sizes) the pieces of one bubble for the bubble list: sender picture,
// header row, frame, message block, side text, third block, date row and notice row, with the list's fonts.
#pragma once

#include <string>

#include "bubbles/BubbleItem.h"
#include "platform/windows/Afx.h"

class CVorbelListCtrl;

class CBubbleRenderer {
public:
    CBubbleRenderer() = default;
    ~CBubbleRenderer();
    CBubbleRenderer(const CBubbleRenderer&) = delete;
    CBubbleRenderer& operator=(const CBubbleRenderer&) = delete;

    int CreateFonts(CVorbelListCtrl* owner);
    void AdjustTextRect(CRect* rect, const CBubbleItem* item) const;
    void AlignRectToSide(CRect* rect, const CBubbleItem* item) const;
    void DrawSenderPicture(CDC* dc, CRect* rect, CBubbleItem* item, int measure);
    void DrawHeaderRow(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure);
    void ApplyFrame(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure);
    int RenderMessageBlock(CDC* dc, CRect* rect, CBubbleItem* item, int* selection, int measure, CPoint a, CPoint b);
    void RenderSideText(CDC* dc, CRect* rect, CBubbleItem* item, int width, int measure);
    void RenderThirdBlock(CDC* dc, CRect* rect, CBubbleItem* item, int measure);
    void DrawDateRow(CDC* dc, int top, int width, const std::wstring& stamp, int measure);
    void DrawNoticeRow(CDC* dc, CRect* rect, const std::wstring& text, int width, int offset, int measure);
    // The date row's text of a time stamp: year, month and day as the stamp writes them.
    static std::wstring FormatDateRow(const std::wstring& stamp);

    CFont m_mainFont;
    CFont m_rowFont;
    CFont m_smallFont;
    CFont m_nameFont;
    CVorbelListCtrl* m_owner = nullptr;
    CString m_keyPrefix;

private:
    void DrawSkin(CDC* dc, const CRect& rect, const CBubbleItem* item);
};

// Copies a face name into a LOGFONT-sized buffer of 32 characters: 0, or STRSAFE_E_INSUFFICIENT_BUFFER when it
// had to be cut to 31 characters.
long CopyFontFaceName(wchar_t* buffer, const wchar_t* face);
constexpr long kStrsafeInsufficientBuffer = static_cast<long>(0x8007007AL);
