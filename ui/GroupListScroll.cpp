// The moving side of the grouped list: the scroll bar that follows the content height, the scroll codes (two of
// them the program's own: 8 to the end, 9 from the skinned bar's index letters), the gliding wheel, the slide that
// collapses and expands a group, and the group letters for the skinned scroll bar.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Config.h"
#include "ui/GroupListCtrl.h"
#include "ui/SkinScrollWnd.h"

namespace {

// Scroll code of the skinned bar: jump to the position stored in the bar.
constexpr UINT kScrollFromBar = 9;
// The top speed in pixels per wheel tick. It also bounds the glide: the square root of 100 is 10,
// so 3 * 10 = 30 ticks, or 1.5 seconds at 50 ms each.
constexpr int kMaxVelocity = 100;
constexpr UINT kWheelTickMs = 50;
constexpr UINT kAnimationTickMs = 100;
// The letter of a user group's index marker.
constexpr wchar_t kUserGroupLetter = 0x24E4;

// The speed falls with the square of the share of ticks left, and the cast drops the fraction.
// Velocity 8 over 6 ticks gives 5, 3 and 2 pixels with 5, 4 and 3 ticks left, then 0.
int Glide(int velocity, unsigned ticksLeft, unsigned length) {
    if (length == 0)
        return 0;
    const double share = static_cast<double>(ticksLeft) / static_cast<double>(length);
    return static_cast<int>(velocity * share * share);
}

}  // namespace

// Null without a scroll host; ScrollTo and OnTimer test for that and then work with the list's own
// bar alone.
CScrollBar* CGroupListCtrl::HostBar() const {
    return m_pScrollHost ? m_pScrollHost->GetScrollBarCtrl(SB_VERT) : nullptr;
}

// On false pInfo is left as the caller filled it, so its values must not be used as a position.
bool CGroupListCtrl::HostVertScrollInfo(SCROLLINFO* pInfo) const {
    if (!m_pScrollHost)
        return false;
    m_pScrollHost->GetVertScrollInfo(pInfo);
    return true;
}

void CGroupListCtrl::HandOverIndexMarkers(const std::vector<IndexMarker>& markers) {
    if (!m_pScrollHost)
        return;
    // The positions are group tops in unscrolled content pixels, so the content height goes with
    // them as the scale they are measured on.
    CScrollIndexEntries entries;
    for (const IndexMarker& m : markers)
        entries.Add(tagScrollIndexEntry{m.nPosition, m.chLetter});
    m_pScrollHost->SetIndexMarkers(m_nContentHeight, entries);
}

// Fits the bar to m_nContentHeight and m_nClientHeight, so both must be up to date before the
// call. The flag m_bScrollBarShown picks the path when the content fits: only if it is set does
// the list also return to the top.
void CGroupListCtrl::UpdateScrollBar() {
    if (!m_hWnd)
        return;
    m_scrollInfo.cbSize = sizeof(SCROLLINFO);
    if (m_nContentHeight > m_nClientHeight) {
        if (!m_bScrollBarShown) {
            ShowScrollBar(SB_VERT, TRUE);
            m_bScrollBarShown = 1;
        }
        // Content that shrank may leave the view past its end: with content 1000, client 300 and
        // position 800 the position is pulled back to 700.
        if (m_nScrollPos + m_nClientHeight >= m_nContentHeight) {
            m_nScrollPos = m_nContentHeight - m_nClientHeight;
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        }
        m_scrollInfo.fMask = SIF_RANGE | SIF_PAGE;
        m_scrollInfo.nMin = 0;
        m_scrollInfo.nMax = m_nContentHeight;
        m_scrollInfo.nPage = static_cast<UINT>(m_nClientHeight);
        // The position kept for the bar is limited separately, and SIF_POS is added only when it
        // had to change; otherwise the bar keeps its own position.
        if (m_scrollInfo.nPos > m_nContentHeight - m_nClientHeight) {
            m_scrollInfo.nPos = m_nContentHeight - m_nClientHeight;
            m_scrollInfo.fMask |= SIF_POS;
        }
        SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
    } else if (m_bScrollBarShown) {
        // Going through OnVScroll brings m_nScrollPos, the host's bar and the picture back to 0
        // together, before the bar is hidden.
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        m_scrollInfo.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        m_scrollInfo.nMin = 0;
        m_scrollInfo.nMax = m_nContentHeight;
        m_scrollInfo.nPage = static_cast<UINT>(std::max(m_nClientHeight, 0));
        m_scrollInfo.nPos = 0;
        SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
        ShowScrollBar(SB_VERT, FALSE);
        m_bScrollBarShown = 0;
    } else {
        ShowScrollBar(SB_VERT, FALSE);
        m_bScrollBarShown = 0;
    }
}

// The one place that moves the view: it keeps m_nScrollPos, m_scrollInfo and both bars on the same
// value. The position is not checked here, so callers limit it first.
void CGroupListCtrl::ScrollTo(int position) {
    m_nScrollPos = position;
    m_scrollInfo.nPos = position;
    if (CScrollBar* bar = HostBar())
        ::SetScrollPos(bar->GetSafeHwnd(), SB_CTL, position, TRUE);
    SetScrollPos(SB_VERT, position, TRUE);
    Invalidate(FALSE);
}

// Turns a scroll code into a new position, limits it and hands it to ScrollTo. The position
// parameter is ignored because the message carries only 16 bits, too few for long content; a
// dragged position is read from the host's bar instead.
void CGroupListCtrl::OnVScroll(UINT code, UINT, CScrollBar*) {
    int position = m_nScrollPos;
    const int n = m_nPendingHeaderRows;
    switch (code) {
        case SB_LINEUP:
            position = std::max(position - m_nItemHeight, 0);
            // Pending header rows lengthen a single line step: with items of 50, headers of 25 and
            // two rows pending, the step is 50 + 2 * 25 = 100.
            if (n > 0)
                position = std::max(position - n * m_nHeaderHeight, 0);
            break;
        case SB_LINEDOWN:
            position += m_nItemHeight;
            if (n > 0)
                position += n * m_nHeaderHeight;
            break;
        case SB_PAGEUP:
            position = std::max(position - m_nClientHeight, 0);
            break;
        case SB_PAGEDOWN:
            position += m_nClientHeight;
            break;
        case SB_THUMBTRACK:
        case kScrollFromBar: {
            // Without a scroll host there is no bar to read: the position stays.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            if (!HostVertScrollInfo(&info))
                break;
            position = code == SB_THUMBTRACK ? info.nTrackPos : info.nPos;
            break;
        }
        case SB_TOP:
            position = 0;
            break;
        case SB_ENDSCROLL:
            // Deliberately past the last valid position; the limit below cuts it back, for example
            // from 1000 to 700 with a page of 300.
            position = m_nContentHeight;
            break;
        default:
            // SB_THUMBPOSITION, SB_BOTTOM and anything else change nothing.
            return;
    }
    // The unsigned comparison also covers a negative limit, when the page is larger than the
    // range: -100 turns into a huge number, so position 0 is kept instead of becoming -100.
    const int limit = m_scrollInfo.nMax - static_cast<int>(m_scrollInfo.nPage);
    if (static_cast<unsigned>(position) > static_cast<unsigned>(limit))
        position = limit;
    // The pending rows count for one scroll only. Codes that return early above leave them
    // pending.
    m_nPendingHeaderRows = 0;
    ScrollTo(position);
    Default();
}

BOOL CGroupListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (m_bScrollBarShown) {
        // What is left of a running glide is the starting speed, so quick notches add up. After
        // one tick of a -8 glide -5 remains, and a second notch down makes it -13 over 9 ticks. A
        // notch against the current direction weighs 12 instead of 8, to turn the list round
        // faster.
        int v = Glide(m_nWheelVelocity, m_nGlideTicks, m_nGlideLength);
        if (delta < 0)
            v += m_nWheelVelocity > 0 ? -12 : -8;
        else
            v += m_nWheelVelocity < 0 ? 12 : 8;
        m_nWheelVelocity = std::clamp(v, -kMaxVelocity, kMaxVelocity);
        m_nGlideLength = m_nGlideTicks = 3u * static_cast<unsigned>(std::sqrt(std::abs(m_nWheelVelocity)));
        m_bWheelGliding = 1;
        SetTimer(kWheelTimer, kWheelTickMs, nullptr);
    }
    return static_cast<BOOL>(Default());
}

void CGroupListCtrl::OnTimer(UINT_PTR id) {
    // The slide's timer has its own callback, so its ticks do not come through here.
    if (id != kWheelTimer) {
        Default();
        return;
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    // The position is read afresh from the bar on each tick, so the glide continues from wherever
    // the bar now stands.
    if (CScrollBar* bar = HostBar())
        bar->GetScrollInfo(&info, SIF_ALL);
    else
        GetScrollInfo(SB_VERT, &info, SIF_ALL);
    if (m_nGlideTicks > 0) {
        --m_nGlideTicks;
        const int step = Glide(m_nWheelVelocity, m_nGlideTicks, m_nGlideLength);
        // A positive step moves towards the top. A step that has been rounded down to 0 fails both
        // tests, which ends the glide even though ticks are left.
        if ((step > 0 && info.nPos != 0) || (step < 0 && info.nPos != info.nMax)) {
            int position = info.nPos - step;
            if (position < 0) {
                KillTimer(kWheelTimer);
                m_bWheelGliding = 0;
                position = 0;
            } else {
                position = std::min(position, m_scrollInfo.nMax - static_cast<int>(m_scrollInfo.nPage));
            }
            ScrollTo(position);
            UpdateIndexMarkers();
            return;
        }
    }
    m_nWheelVelocity = 0;
    m_nGlideLength = m_nGlideTicks = 0;
    m_bWheelGliding = 0;
    KillTimer(kWheelTimer);
    Default();
}

// An index outside the list, such as the -1 of "no group moving", reads as no offset;
// SetSlideOffset ignores such an index in the same way.
int CGroupListCtrl::SlideOffsetOf(int groupIndex) const {
    return groupIndex >= 0 && groupIndex < static_cast<int>(m_slideOffsets.size())
               ? m_slideOffsets[static_cast<std::size_t>(groupIndex)].nOffset
               : 0;
}

void CGroupListCtrl::SetSlideOffset(int groupIndex, int offset) {
    if (groupIndex >= 0 && groupIndex < static_cast<int>(m_slideOffsets.size()))
        m_slideOffsets[static_cast<std::size_t>(groupIndex)].nOffset = offset;
}

// Starts the slide of the group under the point; AnimationTick then carries it out. The new state
// and the content height are set here, while the rectangles follow tick by tick.
void CGroupListCtrl::ToggleGroupAt(int x, int y) {
    GroupListEntry* group = HitTest(x, y);
    if (!group || !group->IsGroup())
        return;
    const int index = FindGroupIndex(group);
    const CRect r = Scrolled(group);
    // A new click completes a running animation at once.
    if (group->nState == GroupListEntry::kOpening)
        group->nState = GroupListEntry::kOpen;
    else if (group->nState == GroupListEntry::kClosing)
        group->nState = GroupListEntry::kClosed;
    const bool open = group->nState == GroupListEntry::kOpen;
    // A closing group is measured by the height it has now, an opening one by the rows it will
    // get.
    const int rows = open ? (r.bottom - m_nHeaderHeight - r.top) / std::max(m_nItemHeight, 1)
                          : GetGroupRowCount(index, m_nClientWidth);
    // A quarter of the rows' height per tick, counting at least one row so that the step does not
    // drop to 0 for an empty group. Three rows of 50 give 37.
    const int step = static_cast<int>(std::max(rows, 1) * 0.25 * m_nItemHeight);
    if (!r.PtInRect(CPoint(x, y)))
        return;
    if (open) {
        group->nState = GroupListEntry::kClosing;
        m_nContentHeight -= rows * m_nItemHeight;
    } else if (group->nState == GroupListEntry::kClosed) {
        group->nState = GroupListEntry::kOpening;
        m_nContentHeight += rows * m_nItemHeight;
    } else {
        return;
    }
    m_nAnimationStep = step;
    // While this is 0, OnMouseWheel starts no new glide; AnimationTick sets it again when the
    // slide ends.
    m_bScrollBarShown = 0;
    m_nAnimatedGroup = index;
    SetTimer(kAnimationTimer, kAnimationTickMs, &CGroupListCtrl::AnimationTimerProc);
}

void CALLBACK CGroupListCtrl::AnimationTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
    // The callback gets only a window handle. The permanent map yields null once the window is
    // detached from its object, so a late tick does nothing.
    if (auto* list = dynamic_cast<CGroupListCtrl*>(CWnd::FromHandlePermanent(hwnd)))
        list->AnimationTick();
}

void CGroupListCtrl::AnimationTick() {
    GroupListEntry* group = GetGroupAt(m_nAnimatedGroup);
    if (!group) {
        KillTimer(kAnimationTimer);
        m_nAnimatedGroup = -1;
        return;
    }
    const int header = m_nHeaderHeight;
    const int step = m_nAnimationStep;
    bool done = false;
    if (group->nState == GroupListEntry::kOpening) {
        const int h = GetGroupRowCount(m_nAnimatedGroup, m_nClientWidth) * m_nItemHeight + header;
        // Grows while one more whole step still fits; the last tick sets the exact height. With a
        // header of 25, three rows of 50 and a step of 37, the height runs 62, 99, 136, 173 and
        // then 175.
        if (group->rect.top + h - step >= group->rect.bottom) {
            group->rect.bottom += step;
            // The items slide down from above into the growing area.
            const int offset = SlideOffsetOf(m_nAnimatedGroup);
            // The offset is the part of the items still hidden, and 0 marks the first tick. In the
            // same example it runs 113, 76, 39, 2, matching visible areas of 37, 74, 111 and 148.
            SetSlideOffset(m_nAnimatedGroup, offset == 0 ? h - step - header : offset - step);
        } else {
            group->rect.bottom = group->rect.top + h;
            group->nState = GroupListEntry::kOpen;
            done = true;
        }
    } else if (group->nState == GroupListEntry::kClosing) {
        if (group->rect.top + header < group->rect.bottom) {
            // The bottom never rises above the header. From 175 the height runs 138, 101, 64, 27,
            // 25, and the tick after that marks the group closed.
            group->rect.bottom = std::max(group->rect.bottom - step, group->rect.top + header);
            SetSlideOffset(m_nAnimatedGroup, SlideOffsetOf(m_nAnimatedGroup) + step);
        } else {
            group->rect.bottom = group->rect.top + header;
            group->nState = GroupListEntry::kClosed;
            done = true;
        }
    } else {
        done = true;
    }
    // Set before UpdateScrollBar runs below: if the content now fits, a cleared flag would only
    // hide the bar and leave the list scrolled.
    if (done)
        m_bScrollBarShown = 1;

    // Every group follows the one that moves; the others jump to their end state.
    int y = 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        GroupListEntry* g = m_groups[i];
        if (static_cast<int>(i) == m_nAnimatedGroup) {
            g->rect.OffsetRect(0, y - g->rect.top);
        } else if (g->nState == GroupListEntry::kClosing || g->nState == GroupListEntry::kClosed) {
            g->rect = CRect(0, y, m_nClientWidth, y + header);
            g->nState = GroupListEntry::kClosed;
            SetSlideOffset(static_cast<int>(i), 0);
        } else {
            const int rows = GetGroupRowCount(static_cast<int>(i), m_nClientWidth);
            g->rect = CRect(0, y, m_nClientWidth, y + rows * m_nItemHeight + header);
            g->nState = GroupListEntry::kOpen;
            SetSlideOffset(static_cast<int>(i), 0);
        }
        y = g->rect.bottom;
    }
    if (!done) {
        Invalidate(FALSE);
        return;
    }
    m_nAnimationStep = 0;
    // The offset must be cleared while m_nAnimatedGroup still names the group; with -1 the call
    // would have no effect.
    SetSlideOffset(m_nAnimatedGroup, 0);
    m_nAnimatedGroup = -1;
    UpdateScrollBar();
    Invalidate(FALSE);
    UpdateIndexMarkers();
    KillTimer(kAnimationTimer);
}

// Gives one marker per group, in list order. The favourites test comes before the kind test, so a
// favourites group with icon text shows that icon even if it is a user group.
std::vector<CGroupListCtrl::IndexMarker> CGroupListCtrl::BuildIndexMarkers() const {
    std::vector<IndexMarker> markers;
    const CString favorite = GetLangConfig().GetValue(L"lang.grouplistctrl.favorite", L"");
    const CString favoriteIcon = GetLangConfig().GetValue(L"lang.grouplistctrl.favoriteIcon", L"");
    for (const GroupListEntry* group : m_groups) {
        wchar_t letter = 0;
        // Without its own icon text the favourites group shows its first letter like any other.
        if (!favorite.IsEmpty() && group->strText == favorite && !favoriteIcon.IsEmpty())
            letter = favoriteIcon[0];
        else if (group->nKind == GroupListEntry::kUserGroup)
            letter = kUserGroupLetter;
        else if (!group->strText.IsEmpty())
            letter = group->strText[0];
        // A group without a name keeps its place among the markers (with no letter to show).
        markers.push_back(IndexMarker{group->rect.top, letter});
    }
    return markers;
}

// Reads the group rectangles and m_nContentHeight, so both must be final before the call;
// AnimationTick therefore calls it after stacking the groups.
void CGroupListCtrl::UpdateIndexMarkers() {
    if (!m_bIndexMarkers)
        return;
    const std::vector<IndexMarker> markers = BuildIndexMarkers();
    if (!markers.empty() && m_bShowGroupHeaders)
        HandOverIndexMarkers(markers);
}
