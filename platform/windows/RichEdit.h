// The rich edit control as a framework class (window class "RICHEDIT50W"): a multi-line text box whose text may hold
// embedded pictures. Character positions count every character, every paragraph break and every picture as one;
// the window text shows each picture as one space and each paragraph break as CR LF. The box notifies its parent
// with WM_COMMAND EN_CHANGE only while its event mask holds ENM_CHANGE.
// In place of the desktop's embedded-object interface, pictures are reached through a small object API: a picture
// is inserted at the selection with a user value, and each object reports its character position and that value.
#pragma once

#include "platform/windows/Wnd.h"

#define RICHEDIT_CLASSW L"RICHEDIT50W"

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_SELECTIONTYPE (WM_USER + 66)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_REDO (WM_USER + 84)
#define EM_CANREDO (WM_USER + 85)
// The object API of the control (no counterpart on the desktop): lParam a RICHEDITPICTURE, returns TRUE when the
// picture was inserted; the number of objects; wParam the object's index, lParam a RICHEDITOBJECT to fill.
#define EM_INSERTPICTURE (WM_USER + 0x300)
#define EM_GETOBJECTCOUNT (WM_USER + 0x301)
#define EM_GETOBJECTINFO (WM_USER + 0x302)

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000

#define EN_REQUESTRESIZE 0x0701

#define SEL_EMPTY 0x0000
#define SEL_TEXT 0x0001
#define SEL_OBJECT 0x0002
#define SEL_MULTICHAR 0x0004
#define SEL_MULTIOBJECT 0x0008

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

struct REQRESIZE {
    NMHDR nmhdr;
    RECT rc;
};

// A picture to insert: the control keeps its own copy of the bitmap; the caller still owns (and deletes) it.
struct RICHEDITPICTURE {
    HBITMAP bitmap;
    DWORD_PTR user;
};

// One embedded object: its character position and the value it was inserted with.
struct RICHEDITOBJECT {
    LONG cp;
    DWORD_PTR user;
};

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(long start, long end);
    void SetSel(CHARRANGE& range);
    void GetSel(long& start, long& end) const;
    void GetSel(CHARRANGE& range) const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void LimitText(long max = 0);
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const;
    COLORREF SetBackgroundColor(BOOL systemColor, COLORREF color);
    void SetRect(LPCRECT rect);
    WORD GetSelectionType() const;
    BOOL LineScroll(int lines, int chars = 0);
    void RequestResize();
    long GetTextLength() const;
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    BOOL Undo();
    BOOL CanUndo() const;
    void EmptyUndoBuffer();

    // Inserts a copy of the bitmap at the selection as one object carrying the user value.
    BOOL InsertPicture(HBITMAP bitmap, DWORD_PTR user);
    // The embedded objects in the order of their positions.
    int GetObjectCount() const;
    BOOL GetObjectInfo(int index, RICHEDITOBJECT& object) const;
};

// Stops a window from taking anything dropped on it.
HRESULT RevokeDragDrop(HWND hwnd);
