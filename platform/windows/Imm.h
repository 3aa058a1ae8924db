// The input method's composition as the desktop API offers it: a window's input context holds the text being
// composed (GCS_COMPSTR) and the text last committed (GCS_RESULTSTR) while WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION and WM_IME_ENDCOMPOSITION reach the window.
#pragma once

#include "platform/base/Win32Constants.h"
#include "platform/base/Win32Types.h"

#define GCS_COMPREADSTR 0x0001
#define GCS_COMPREADATTR 0x0002
#define GCS_COMPREADCLAUSE 0x0004
#define GCS_COMPSTR 0x0008
#define GCS_COMPATTR 0x0010
#define GCS_COMPCLAUSE 0x0020
#define GCS_CURSORPOS 0x0080
#define GCS_DELTASTART 0x0100
#define GCS_RESULTREADSTR 0x0200
#define GCS_RESULTREADCLAUSE 0x0400
#define GCS_RESULTSTR 0x0800
#define GCS_RESULTCLAUSE 0x1000

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// The input context of the window; null for a window that does not exist. Release it with ImmReleaseContext.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Copies the string of the kind (GCS_COMPSTR or GCS_RESULTSTR) without a terminator and returns its size in bytes;
// with a null buffer or a zero length only the size is returned. Other kinds give IMM_ERROR_NODATA.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes);
inline LONG ImmGetCompositionString(HIMC c, DWORD i, LPVOID b, DWORD n) {
    return ImmGetCompositionStringW(c, i, b, n);
}
