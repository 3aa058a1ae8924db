#include "ui/Docking.h"

namespace {

// Edges this close to a target's edge are pulled onto it.
constexpr int kSnapDistance = 15;

bool Within(int distance) {
    return distance >= 0 && distance <= kSnapDistance;
}

bool StrictlyInside(const RECT& inner, const RECT& outer) {
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right && inner.bottom < outer.bottom;
}

bool Meet(const RECT& a, const RECT& b) {
    return a.bottom >= b.top && b.bottom >= a.top && a.right >= b.left && b.right >= a.left;
}

// A snapped edge that would end up inside a window listed earlier (one above it) is no edge the user sees.
bool Covered(const std::vector<RECT>& targets, const RECT& candidate, const RECT& match, int lastPosition) {
    RECT meeting{std::max(candidate.left, match.left), std::max(candidate.top, match.top),
                 std::min(candidate.right, match.right), std::min(candidate.bottom, match.bottom)};
    for (int i = 0; i <= lastPosition && i < static_cast<int>(targets.size()); ++i) {
        if (StrictlyInside(meeting, targets[static_cast<std::size_t>(i)]))
            return true;
    }
    return false;
}

}  // namespace

CDocking::CDocking() = default;
CDocking::~CDocking() = default;

RECT* CDocking::GetWorkArea(RECT* out, HWND hwnd) {
    RECT area{0, 0, 0, 0};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoW(monitor, &info))
        area = info.rcMonitor;
    else
        ::GetWindowRect(::GetDesktopWindow(), &area);

    RECT taskbar{0, 0, 0, 0};
    if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr))
        ::GetWindowRect(tray, &taskbar);
    // A taskbar as wide as the monitor takes its height off the bottom, wherever it stands.
    if (area.left == taskbar.left && area.right == taskbar.right)
        area.bottom -= taskbar.bottom - taskbar.top;
    *out = area;
    return out;
}

void CDocking::RefreshSnapTargets() {
    m_snapTargets.clear();
    GetWorkArea(&m_rcSnapArea, m_hOwnerWnd);
    ::EnumWindows(&CDocking::EnumSnapTargetProc, reinterpret_cast<LPARAM>(this));
    // The desktop lies below every window and covers the whole snapping area, so the screen's edges are always
    // the last target.
    m_snapTargets.push_back(m_rcSnapArea);
}

BOOL CALLBACK CDocking::EnumSnapTargetProc(HWND hwnd, LPARAM lParam) {
    auto* self = reinterpret_cast<CDocking*>(lParam);
    if (hwnd == self->m_hOwnerWnd || ::GetParent(hwnd) || !::IsWindowVisible(hwnd) || ::GetWindowTextLengthW(hwnd) == 0)
        return TRUE;
    // A minimised window shows nowhere, so its edges pull nothing. Its rectangle stays the place it will come back
    // to (saving, restoring and placing windows beside it read that place), so the state itself says so; the corner
    // test below still leaves out a window parked above and left of the screen.
    if (::IsIconic(hwnd))
        return TRUE;
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    if (::IsRectEmpty(&rect) || (rect.left <= 0 && rect.top <= 0 && rect.right <= 0 && rect.bottom <= 0))
        return TRUE;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags) && (flags == LWA_ALPHA || alpha == 0))
        return TRUE;
    const RECT& area = self->m_rcSnapArea;
    if (rect.left <= area.left && rect.top <= area.top && rect.right >= area.right && rect.bottom >= area.bottom)
        self->m_snapTargets.push_back(area);
    else
        self->m_snapTargets.push_back(rect);
    return TRUE;
}

void CDocking::SnapWindowPos(WINDOWPOS* pos) {
    if (!pos || (pos->cx == 0 && pos->cy == 0) || m_snapTargets.empty())
        return;
    const RECT proposed{pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy};
    if (proposed.right < m_rcSnapArea.left || proposed.left > m_rcSnapArea.right ||
        proposed.bottom < m_rcSnapArea.top || proposed.top > m_rcSnapArea.bottom) {
        // Dragged onto another monitor: collect the targets there.
        RefreshSnapTargets();
        if (m_snapTargets.empty())
            return;
    }

    int dx = 0, nH = 0;
    const RECT* horizontal = nullptr;
    for (const RECT& t : m_snapTargets) {
        if (!(t.top <= proposed.bottom && t.bottom >= proposed.top))
            continue;
        if (Within(proposed.left - t.left))
            dx = t.left - proposed.left;
        else if (Within(proposed.left - t.right))
            dx = t.right - proposed.left;
        else if (Within(t.left - proposed.right))
            dx = t.left - proposed.right;
        else if (Within(t.right - proposed.right))
            dx = t.right - proposed.right;
        else {
            ++nH;
            continue;
        }
        horizontal = &t;
        break;
    }

    int dy = 0, nV = 0;
    const RECT* vertical = nullptr;
    for (const RECT& t : m_snapTargets) {
        if (!(t.right >= proposed.left && t.left <= proposed.right))
            continue;
        if (Within(proposed.top - t.top))
            dy = t.top - proposed.top;
        else if (Within(proposed.top - t.bottom))
            dy = t.bottom - proposed.top;
        else if (Within(t.top - proposed.bottom))
            dy = t.top - proposed.bottom;
        else if (Within(t.bottom - proposed.bottom))
            dy = t.bottom - proposed.bottom;
        else {
            ++nV;
            continue;
        }
        vertical = &t;
        break;
    }

    const RECT candidate{proposed.left + dx, proposed.top + dy, proposed.right + dx, proposed.bottom + dy};
    if (horizontal && Meet(candidate, *horizontal)) {
        if (Covered(m_snapTargets, candidate, *horizontal, nH))
            return;
        pos->x = candidate.left;
    }
    if (vertical && Meet(candidate, *vertical)) {
        if (Covered(m_snapTargets, candidate, *vertical, nV))
            return;
        pos->y = candidate.top;
    }
}
