/*
 * Keeps a window's child controls in place as it is resized or scrolled. A tree of panels, each a
 * rectangle in the host's client coordinates with anchors and edge offsets, describes the layout.
 * Hooking replaces the host's window procedure; size and scroll messages then refit the root panel
 * to the host, lay out the tree from the top down and move the real controls in one batch. A map
 * from window handle to resizer lets the static procedure find its object. Unhooking, on the
 * window's destruction or the resizer's, restores the procedure and deletes the panels.
 */
#include "ui/WndResizer.h"

#include <vector>

namespace {

// Which resizer a subclassed window belongs to.
CMap<HWND, HWND, CWndResizer*, CWndResizer*>& ResizerMap() {
    // Created on first use and never deleted, so it is still there for a resizer destroyed while
    // the program shuts down.
    static auto* map = [] {
        auto* m = new CMap<HWND, HWND, CWndResizer*, CWndResizer*>(10);
        m->InitHashTable(17);
        return m;
    }();
    return *map;
}

// One axis of a child's new place inside its parent.
struct Axis {
    int parentLow, parentHigh;  // the parent's left and right (or top and bottom)
    int size;                   // the child's current width (or height)
    // Distances inward from the parent's edges to the child's edges, both positive for a child
    // that lies inside.
    int lowOffset, highOffset;
    int minimum, maximum;
    // Tested in this order: centred wins over the edges, and keepHigh matters only when both edges
    // are anchored.
    bool centred, low, high, keepHigh;
};

// In each branch the size limits move just one edge. Anchored at both ends with offsets 10 and 20
// in a parent from 0 to 300, a child spans 10 to 280. With a maximum of 200 it becomes 10 to 210,
// or 80 to 280 with keepHigh.
void LayOutAxis(const Axis& a, LONG& low, LONG& high) {
    if (a.centred) {
        int size = a.size;
        if (size < a.minimum)
            size = a.minimum;
        if (size > a.maximum)
            size = a.maximum;
        // Centring ignores the offsets: a size of 100 in a parent from 0 to 300 gives 100 to 200.
        low = a.parentLow + (a.parentHigh - a.parentLow - size) / 2;
        high = low + size;
    } else if (a.low && a.high) {
        low = a.parentLow + a.lowOffset;
        high = a.parentHigh - a.highOffset;
        if (!a.keepHigh) {
            if (high - low < a.minimum)
                high = low + a.minimum;
            if (high - low > a.maximum)
                high = low + a.maximum;
        } else {
            if (high - low < a.minimum)
                low = high - a.minimum;
            if (high - low > a.maximum)
                low = high - a.maximum;
        }
    } else if (a.high) {
        // The child keeps its size and follows the far edge: offset 20 and size 80 in a parent
        // from 0 to 300 give 200 to 280.
        high = a.parentHigh - a.highOffset;
        low = high - a.size;
        if (high - low < a.minimum)
            low = high - a.minimum;
        if (high - low > a.maximum)
            low = high - a.maximum;
    } else {
        low = a.parentLow + a.lowOffset;
        high = low + a.size;
        if (high - low < a.minimum)
            high = low + a.minimum;
        if (high - low > a.maximum)
            high = low + a.maximum;
    }
}

// Walks the whole tree, parents before children, and keeps just the panels that stand for a real
// control.
void CollectUiPanels(CWndResizer::CPanel* panel, std::vector<CWndResizer::CUIPanel*>& out) {
    if (auto* ui = dynamic_cast<CWndResizer::CUIPanel*>(panel))
        out.push_back(ui);
    POSITION pos = panel->children.GetHeadPosition();
    while (pos)
        CollectUiPanels(panel->children.GetNext(pos), out);
}

// Depth first, starting with the panel itself and ignoring case. With duplicate names the first
// one met wins.
CWndResizer::CPanel* FindIn(CWndResizer::CPanel* panel, const CString& name) {
    if (panel->name.CompareNoCase(name.GetString()) == 0)
        return panel;
    POSITION pos = panel->children.GetHeadPosition();
    while (pos) {
        if (CWndResizer::CPanel* found = FindIn(panel->children.GetNext(pos), name))
            return found;
    }
    return nullptr;
}

}  // namespace

// ---- CPanel ----

CWndResizer::CPanel::CPanel() : CRect(0, 0, 0, 0) {}
CWndResizer::CPanel::CPanel(const CRect& rect) : CRect(rect) {}

// A panel owns its children, so they must come from new. Deleting a panel does not take it out of
// its parent's list; call RemoveChild first.
CWndResizer::CPanel::~CPanel() {
    POSITION pos = children.GetHeadPosition();
    while (pos)
        delete children.GetNext(pos);
    children.RemoveAll();
}

void CWndResizer::CPanel::OnResized() {
    POSITION pos = children.GetHeadPosition();
    while (pos) {
        CPanel* child = children.GetNext(pos);
        CRect next;
        LayOutAxis(Axis{left, right, child->Width(), child->leftOffset, child->rightOffset, child->minSize.cx,
                        child->maxSize.cx, (child->anchor & ANCHOR_CENTER_H) != 0, (child->anchor & ANCHOR_LEFT) != 0,
                        (child->anchor & ANCHOR_RIGHT) != 0, (child->anchor & ANCHOR_KEEP_RIGHT) != 0},
                   next.left, next.right);
        LayOutAxis(Axis{top, bottom, child->Height(), child->topOffset, child->bottomOffset, child->minSize.cy,
                        child->maxSize.cy, (child->anchor & ANCHOR_CENTER_V) != 0, (child->anchor & ANCHOR_TOP) != 0,
                        (child->anchor & ANCHOR_BOTTOM) != 0, (child->anchor & ANCHOR_KEEP_BOTTOM) != 0},
                   next.top, next.bottom);
        // The child's own rectangle must be set before it lays out its children, because they are
        // placed from it.
        child->CopyRect(&next);
        child->OnResized();
    }
}

// The offsets are fixed here from the two current rectangles, so both must be final and in the
// same coordinates before the call. A child from 10 to 90 in a parent from 0 to 300 gets a left
// offset of 10 and a right offset of 210. A child that already has a parent is taken out of it
// first.
BOOL CWndResizer::CPanel::AddChild(CPanel* child) {
    if (!child)
        return FALSE;
    if (child->parent && !child->parent->RemoveChild(child))
        return FALSE;
    child->leftOffset = child->left - left;
    child->topOffset = child->top - top;
    child->rightOffset = right - child->right;
    child->bottomOffset = bottom - child->bottom;
    child->parent = this;
    children.AddTail(child);
    return TRUE;
}

// Only unlinks the child; the caller owns it afterwards.
BOOL CWndResizer::CPanel::RemoveChild(CPanel* child) {
    POSITION pos = children.Find(child);
    if (!pos)
        return FALSE;
    children.RemoveAt(pos);
    child->parent = nullptr;
    return TRUE;
}

// An axis without an anchor falls back to top or left, so ANCHOR_RIGHT alone is stored as right
// and top.
BOOL CWndResizer::CPanel::SetAnchor(UINT value) {
    if (!(value & (ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_CENTER_V)))
        value |= ANCHOR_TOP;
    if (!(value & (ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_CENTER_H)))
        value |= ANCHOR_LEFT;
    anchor = value;
    return TRUE;
}

// Minimum and maximum may not cross; a refused call changes nothing. To raise both above the
// current maximum, set the maximum first.
BOOL CWndResizer::CPanel::SetMinSize(CSize size) {
    if (size.cx > maxSize.cx || size.cy > maxSize.cy)
        return FALSE;
    minSize = size;
    return TRUE;
}

BOOL CWndResizer::CPanel::SetMaxSize(CSize size) {
    if (size.cx < minSize.cx || size.cy < minSize.cy)
        return FALSE;
    maxSize = size;
    return TRUE;
}

CString CWndResizer::CPanel::ToString() {
    CString text;
    text.Format(
        L"Name(%s), Type(%s), Anchor(%d), Size(w:%d, h:%d), Area(l:%d, t:%d, r:%d, b:%d), MinSize(w:%d, h:%d), "
        L"MaxSize(w:%d, h:%d), Parent(%s), ChildrenCount(%d)",
        name.GetString(), GetTypeName().GetString(), static_cast<int>(anchor), Width(), Height(),
        static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
        static_cast<int>(minSize.cx), static_cast<int>(minSize.cy), static_cast<int>(maxSize.cx),
        static_cast<int>(maxSize.cy), parent ? parent->name.GetString() : L"NULL",
        static_cast<int>(children.GetCount()));
    return text;
}

CString CWndResizer::CPanel::GetTypeName() {
    return L"CPanel";
}

// The question climbs to the top of the tree; a panel without a parent that does not override this
// answers null.
CWnd* CWndResizer::CPanel::GetHookedWnd() {
    return parent ? parent->GetHookedWnd() : nullptr;
}

// ---- CUIPanel, CVisualPanel, CGripperPanel ----

CWndResizer::CUIPanel::CUIPanel(const CRect& rect, UINT id) : CPanel(rect), controlId(id) {
    // The name is the control's id in decimal, which is how AddToCenteredPanel finds an existing
    // panel again.
    name.Format(L"%d", static_cast<int>(id));
}

CWndResizer::CVisualPanel::CVisualPanel() : previousRect(*this) {}
CWndResizer::CVisualPanel::CVisualPanel(const CRect& rect) : CPanel(rect), previousRect(rect) {}

void CWndResizer::CVisualPanel::OnResized() {
    if (CWnd* hooked = GetHookedWnd(); hooked && hooked->m_hWnd) {
        // The old area is invalidated as well as the new one, or the drawing would stay behind
        // where the panel was.
        hooked->InvalidateRect(&previousRect, FALSE);
        hooked->InvalidateRect(this, FALSE);
    }
    previousRect = *this;
}

void CWndResizer::CVisualPanel::Draw(CDC*) {}

CWndResizer::CGripperPanel::CGripperPanel() = default;
CWndResizer::CGripperPanel::CGripperPanel(const CRect& rect) : CVisualPanel(rect) {}

// This desktop has no visual styles for scroll bars, so the grip is always the classic one.
void CWndResizer::CGripperPanel::Draw(CDC* dc) {
    if (!dc)
        return;
    CRect r(*this);
    dc->DrawFrameControl(&r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

// ---- CWndResizer ----

CWndResizer::CWndResizer() {
    m_root.name = L"_root";
}

// A resizer whose host still lives lets go of it first, so the window never calls into a deleted object.
CWndResizer::~CWndResizer() {
    if (m_pHookedWnd)
        Unhook();
}

// With a scroll bar, the area along that axis is the scrolled content rather than the visible
// part. A horizontal maximum of 800 at position 100 gives left -100 and right 700, so panels move
// along with the content.
CRect CWndResizer::LayoutArea() const {
    CRect area;
    m_pHookedWnd->GetClientRect(&area);
    const DWORD style = m_pHookedWnd->GetStyle();
    if (style & WS_HSCROLL) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ::GetScrollInfo(m_pHookedWnd->m_hWnd, SB_HORZ, &info);
        area.right = area.left + info.nMax;
        area.OffsetRect(-info.nPos, 0);
    }
    if (style & WS_VSCROLL) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ::GetScrollInfo(m_pHookedWnd->m_hWnd, SB_VERT, &info);
        area.bottom = area.top + info.nMax;
        area.OffsetRect(0, -info.nPos);
    }
    return area;
}

BOOL CWndResizer::Hook(CWnd* host) {
    m_pHookedWnd = host;
    const CRect area = LayoutArea();
    // The root needs its rectangle before the grip is added, since AddChild measures the grip's
    // offsets from it.
    m_root.CopyRect(&area);
    m_root.hookedWnd = host;
    const int gripWidth = ::GetSystemMetrics(SM_CXHSCROLL);
    const int gripHeight = ::GetSystemMetrics(SM_CYVSCROLL);
    auto* grip = new CGripperPanel(CRect(area.right - gripWidth, area.bottom - gripHeight, area.right, area.bottom));
    grip->name = L"_resizeGrip";
    grip->SetAnchor(ANCHOR_RIGHT | ANCHOR_BOTTOM);
    m_root.AddChild(grip);
    // Entered in the map before the procedure is replaced, because SubclassProc passes messages of
    // an unknown window to the default procedure instead of the host's. The host's window must
    // already exist.
    ResizerMap().SetAt(host->m_hWnd, this);
    m_pfnPreviousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(host->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndResizer::SubclassProc)));
    return TRUE;
}

// Runs once for each hook: a second call finds no host and returns, so WM_DESTROY and the
// destructor can both call it.
void CWndResizer::Unhook() {
    if (!m_pHookedWnd)
        return;
    HWND hwnd = m_pHookedWnd->m_hWnd;
    if (hwnd && m_pfnPreviousProc)
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPreviousProc));
    if (hwnd)
        ResizerMap().RemoveKey(hwnd);
    m_pHookedWnd = nullptr;
    m_root.hookedWnd = nullptr;
    // Every panel under the root is deleted here, the grip included, so panel pointers held by
    // callers are no longer valid.
    while (!m_root.children.IsEmpty()) {
        CPanel* child = m_root.children.RemoveHead();
        child->parent = nullptr;
        delete child;
    }
}

void CWndResizer::OnSize() {
    if (!m_pHookedWnd || !m_pHookedWnd->m_hWnd)
        return;
    const CRect area = LayoutArea();
    m_root.CopyRect(&area);
    // The root's limits act from its top left corner. With a minimum width of 400 in a client area
    // 300 wide, the layout is 400 wide and runs past the right edge.
    if (m_root.Width() < m_root.minSize.cx)
        m_root.right = m_root.left + m_root.minSize.cx;
    if (m_root.Width() > m_root.maxSize.cx)
        m_root.right = m_root.left + m_root.maxSize.cx;
    if (m_root.Height() < m_root.minSize.cy)
        m_root.bottom = m_root.top + m_root.minSize.cy;
    if (m_root.Height() > m_root.maxSize.cy)
        m_root.bottom = m_root.top + m_root.maxSize.cy;
    m_root.OnResized();
    ApplyLayout(&m_root);
}

void CWndResizer::ApplyLayout(CPanel* start) {
    std::vector<CUIPanel*> panels;
    CollectUiPanels(start, panels);
    if (panels.empty())
        return;
    // The batch moves the controls together instead of one after another. A failed DeferWindowPos
    // returns null, after which the remaining panels are skipped and the batch must not be ended.
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(panels.size()));
    for (CUIPanel* panel : panels) {
        HWND control = ::GetDlgItem(m_pHookedWnd->m_hWnd, static_cast<int>(panel->controlId));
        // A control that is gone is left out rather than failing the whole batch.
        if (!control || !batch)
            continue;
        batch = ::DeferWindowPos(batch, control, nullptr, panel->left, panel->top, panel->Width(), panel->Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        ::EndDeferWindowPos(batch);
    m_pHookedWnd->InvalidateRect(start, FALSE);
}

CWndResizer::CPanel* CWndResizer::FindPanel(CPanel* start, LPCWSTR name) {
    if (!start || !name || !*name)
        return nullptr;
    return FindIn(start, CString(name));
}

// Needs a panel named "CenteredPanel" already in the tree. A control that has a panel is moved out
// of its present parent; otherwise a panel is made from the control's current place in the host.
BOOL CWndResizer::AddToCenteredPanel(UINT controlId) {
    CPanel* centred = FindPanel(&m_root, L"CenteredPanel");
    if (!centred)
        return FALSE;
    CString idName;
    idName.Format(L"%d", static_cast<int>(controlId));
    CPanel* panel = FindPanel(&m_root, idName);
    if (!panel) {
        if (!m_pHookedWnd)
            return FALSE;
        CWnd* control = m_pHookedWnd->GetDlgItem(static_cast<int>(controlId));
        if (!control)
            return FALSE;
        CRect rect;
        control->GetWindowRect(&rect);
        m_pHookedWnd->ScreenToClient(&rect);
        if (m_pHookedWnd->GetExStyle() & WS_EX_LAYOUTRTL)
            std::swap(rect.left, rect.right);
        panel = new CUIPanel(rect, controlId);
    }
    if (!centred->AddChild(panel)) {
        // Only a panel without a parent is deleted; one still held by its old parent belongs to
        // that parent.
        if (!panel->parent)
            delete panel;
        return FALSE;
    }
    return TRUE;
}

LRESULT CWndResizer::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWndResizer* resizer = nullptr;
    if (!ResizerMap().Lookup(hwnd, resizer) || !resizer)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // The previous procedure stays good for the message in hand, even when this one detaches.
    const WNDPROC previous = resizer->m_pfnPreviousProc;
    switch (message) {
        case WM_DESTROY:
            // Unhook clears the resizer's state, but the saved procedure is still called below, so
            // the host gets its own WM_DESTROY.
            resizer->Unhook();
            break;
        case WM_SIZE:
        case WM_SIZING:
        case WM_EXITSIZEMOVE:
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The layout runs before the previous procedure, so the host's own WM_SIZE handler
            // finds the controls already moved.
            resizer->OnSize();
            break;
        case WM_ERASEBKGND:
            // The host's procedure does not see this message and nothing is erased, so the host
            // has to cover its background when it paints.
            return 0;
        default:
            break;
    }
    return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
}
