// CFont: a logical font (face, height, weight, style) as the framework wraps it.
#pragma once

#include <cstdlib>

#include "platform/gdi/GdiObject.h"

class CDC;

// The creation calls all end in Attach, whose result they return; the point-size calls first
// convert the height and then go through CreateFontIndirect.
class CFont : public CGdiObject {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONTW* logFont) { return Attach(::CreateFontIndirectW(logFont)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR faceName) {
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
    }
    // Point sizes are in tenths of a point; the height becomes a character height at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc = nullptr) {
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfHeight = pointSize;
        if (faceName) {
            // Copying stops after LF_FACESIZE - 1 characters, so a longer name is cut and the
            // zeroed last element still terminates it.
            for (int i = 0; i < LF_FACESIZE - 1 && faceName[i]; ++i)
                lf.lfFaceName[i] = faceName[i];
        }
        return CreatePointFontIndirect(&lf, dc);
    }
    BOOL CreatePointFontIndirect(const LOGFONTW* logFont, CDC* = nullptr) {
        if (!logFont)
            return FALSE;
        // The conversion works on a copy, leaving the caller's structure in tenths of a point.
        LOGFONTW lf = *logFont;
        const long tenths = std::labs(lf.lfHeight);
        // Adding 360, half the divisor, rounds to the nearest pixel: 90 tenths gives 9000 / 720 =
        // 12, stored as -12. The minus sign makes GDI match character height rather than cell
        // height; labs lets callers pass either sign.
        lf.lfHeight = -static_cast<LONG>((tenths * 96 + 360) / 720);
        return CreateFontIndirect(&lf);
    }
    int GetLogFont(LOGFONTW* logFont) const { return GetObject(sizeof(LOGFONTW), logFont); }

    operator HFONT() const { return m_hObject; }  // NOLINT
    // Yields null when the wrapper found for the handle is not a CFont.
    static CFont* FromHandle(HFONT font) { return dynamic_cast<CFont*>(CGdiObject::FromHandle(font)); }
};
