// The progress bar control ("msctls_progress32") and its framework class: a range, a position and a step, drawn
// as a bordered track filled from the left in proportion to the position.
#pragma once

#include "platform/gdi/WinGdiConstants.h"
#include "platform/windows/Wnd.h"

#define PROGRESS_CLASSW L"msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSW

#ifndef PBM_SETRANGE
#define PBM_SETRANGE (WM_USER + 1)  // lParam: low word minimum, high word maximum (16 bits each)
#define PBM_SETPOS (WM_USER + 2)    // returns the previous position
#define PBM_DELTAPOS (WM_USER + 3)  // returns the previous position
#define PBM_SETSTEP (WM_USER + 4)   // returns the previous step
#define PBM_STEPIT (WM_USER + 5)    // returns the previous position
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)  // wParam TRUE: the minimum, else the maximum; lParam: PBRANGE* or null
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)  // lParam: COLORREF, CLR_DEFAULT for the system's
#define PBM_SETBKCOLOR 0x2001          // lParam: COLORREF, CLR_DEFAULT for the system's
#endif

struct PBRANGE {
    int iLow;
    int iHigh;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    int SetPos(int pos);
    int OffsetPos(int pos);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
};
