// CWndResizer: keeps the child controls of a window in place while the window changes size or scrolls. The
// window's client area is a tree of panels; each panel keeps its distances to its parent's edges as its anchor
// word says, or stays centred, within its minimum and maximum size. The resizer subclasses the window and lays
// the tree out again on every resize, moving the controls that have panels in one deferred batch.
#pragma once

#include "platform/windows/Afx.h"

class CWndResizer {
public:
    enum : UINT {
        ANCHOR_LEFT = 0x01,
        ANCHOR_TOP = 0x02,
        ANCHOR_RIGHT = 0x04,
        ANCHOR_BOTTOM = 0x08,
        ANCHOR_CENTER_H = 0x10,
        ANCHOR_CENTER_V = 0x20,
        // With left and right: a width that must be clamped keeps the right edge instead of the left.
        ANCHOR_KEEP_RIGHT = 0x40,
        // With top and bottom: a height that must be clamped keeps the bottom edge instead of the top.
        ANCHOR_KEEP_BOTTOM = 0x80,
    };

    // A rectangle of the tree, in the host's client coordinates. A panel owns its children.
    class CPanel : public CRect {
    public:
        CPanel();
        explicit CPanel(const CRect& rect);
        virtual ~CPanel();
        CPanel(const CPanel&) = delete;
        CPanel& operator=(const CPanel&) = delete;

        // Lays the children out in this panel's rectangle.
        virtual void OnResized();
        // Records the child's offsets against this panel as they are now and appends it.
        virtual BOOL AddChild(CPanel* child);
        // Unlinks the child without deleting it.
        virtual BOOL RemoveChild(CPanel* child);
        // Adds the top and the left anchor when no vertical or no horizontal rule is given.
        virtual BOOL SetAnchor(UINT anchor);
        virtual BOOL SetMinSize(CSize size);
        virtual BOOL SetMaxSize(CSize size);
        virtual CString ToString();
        virtual CString GetTypeName();
        virtual CWnd* GetHookedWnd();

        UINT anchor = ANCHOR_LEFT | ANCHOR_TOP;
        CString name;
        CPanel* parent = nullptr;
        CList<CPanel*, CPanel*> children;
        int leftOffset = 0;
        int topOffset = 0;
        int rightOffset = 0;
        int bottomOffset = 0;
        CSize minSize{10, 10};
        CSize maxSize{100000, 100000};
    };

    class CRootPanel : public CPanel {
    public:
        CRootPanel() = default;
        CString GetTypeName() override { return L"CRootPanel"; }
        CWnd* GetHookedWnd() override { return hookedWnd; }
        CWnd* hookedWnd = nullptr;
    };

    // The panel of one child control of the host, named by the control's id in decimal.
    class CUIPanel : public CPanel {
    public:
        CUIPanel(const CRect& rect, UINT id);
        CString GetTypeName() override { return L"CUIPanel"; }
        UINT controlId = 0;
    };

    // A panel that paints something itself; it repaints its old and new places when laid out.
    class CVisualPanel : public CPanel {
    public:
        CVisualPanel();
        explicit CVisualPanel(const CRect& rect);
        void OnResized() override;
        CString GetTypeName() override { return L"CVisualPanel"; }
        virtual void Draw(CDC* dc);
        CRect previousRect;
    };

    // The size grip in the host's bottom-right corner.
    class CGripperPanel : public CVisualPanel {
    public:
        CGripperPanel();
        explicit CGripperPanel(const CRect& rect);
        CString GetTypeName() override { return L"CGripperPanel"; }
        void Draw(CDC* dc) override;
    };

    CWndResizer();
    ~CWndResizer();
    CWndResizer(const CWndResizer&) = delete;
    CWndResizer& operator=(const CWndResizer&) = delete;

    // Attaches the resizer to the host, whose controls exist by now. Always TRUE.
    BOOL Hook(CWnd* host);
    // Lays the whole tree out now and moves the controls.
    void OnSize();
    // The first panel of that name below the start, depth first; names compare without regard to case.
    CPanel* FindPanel(CPanel* start, LPCWSTR name);
    // Moves the panel of a control (made for it when it has none) under the panel named "CenteredPanel".
    BOOL AddToCenteredPanel(UINT controlId);

    CRootPanel m_root;

private:
    static LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Unhook();
    CRect LayoutArea() const;
    void ApplyLayout(CPanel* start);

    CWnd* m_pHookedWnd = nullptr;
    WNDPROC m_pfnPreviousProc = nullptr;
};
