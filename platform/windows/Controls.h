// The standard controls as framework classes: buttons, statics, edit fields and scroll bars. Their window classes
// ("Button", "Static", "Edit", "ScrollBar") behave as the platform's do: they notify their parent with WM_COMMAND,
// ask it for colours with WM_CTLCOLOR*, and owner-drawn ones ask it to draw with WM_DRAWITEM.
#pragma once

#include "platform/windows/Wnd.h"

// A push button, check box or radio button, depending on the style given to Create. State lives in
// the window, so the methods need a created one.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL highlight);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    void Click();
    // Owner-drawn buttons draw themselves here when their parent reflects WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // Turns a reflected WM_DRAWITEM into a DrawItem call; an override should pass on messages it
    // does not handle.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Shows text, a bitmap or an icon. The setters hand back the previous image so that the caller can
// dispose of it.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    // The default id 0xFFFF is the customary one for statics that nobody needs to look up.
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A text field. Selection positions count characters from 0, and the end position is the one just
// after the last selected character.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // With noScroll left FALSE the caret is also scrolled into view.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    // Replaces the selection, or inserts at the caret when nothing is selected. By default the
    // change cannot be undone.
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void SetLimitText(UINT max);
    void LimitText(int max = 0);
    UINT GetLimitText() const;
    void SetPasswordChar(TCHAR ch);
    TCHAR GetPasswordChar() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    BOOL SetCueBanner(LPCWSTR text, BOOL showWhenFocused = FALSE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL Undo();
    BOOL CanUndo() const;
    void EmptyUndoBuffer();
    void SetModify(BOOL modified = TRUE);
    BOOL GetModify() const;
};

// A scroll bar that is a window of its own, not the WS_HSCROLL or WS_VSCROLL bar of another
// window.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minPos, LPINT maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    // The mask replaces info->fMask, and a null info returns FALSE.
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    // The largest position reachable by scrolling, which is below the range maximum once the page
    // is larger than 1.
    int GetScrollLimit();
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
};

BOOL HideCaret(HWND hwnd);
BOOL ShowCaret(HWND hwnd);

// These numbers match the platform's own message values.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
// The image type sent in wParam with STM_SETIMAGE and STM_GETIMAGE.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
