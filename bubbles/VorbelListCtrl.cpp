/*
 * A child window that stacks chat bubbles, measures them at the view's width, scrolls them and
 * paints the rows on screen through a back buffer. The item list owns the bubbles; an index map
 * follows the same order and a serial map finds the first bubble of a serial. A change goes
 * through Remeasure, GrowTotal and then a placing method, so that the total height and the row
 * tops agree with the heights. After a resize, rows off screen keep their old heights until they
 * come into view. The renderer does the drawing, and MeasureItem and DrawItem must take the same
 * steps.
 */
#include "bubbles/VorbelListCtrl.h"

#include <algorithm>

#include "core/TextForms.h"
#include "ui/SkinScrollWnd.h"

BEGIN_MESSAGE_MAP(CVorbelListCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_RBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRect CVorbelListCtrl::s_margins(0, 0, 0, 0);
int CVorbelListCtrl::s_instanceCounter = 0;

namespace {

constexpr int kSeparatorHeight = 16;
// The 22 pixel date row and 5 free pixels below it.
constexpr int kDateHeight = 27;
constexpr int kGap = 2;
// Stands for "no selection" while measuring; DrawItem passes the same far-off coordinates when
// nothing is selected.
const CPoint kNoPoint(10000000, 10000000);

// The kinds that get a gap, inner margins, a separator and a date line.
bool IsMessageKind(int kind) {
    return kind == 1 || kind == 2 || kind == 8;
}

// The height a bubble takes in the list: its row and, for a message, the gap above it.
int SpanOf(const CBubbleItem* item) {
    // A message 60 high takes 62. A negative height counts as 0, so a row never pulls the ones
    // below it upwards.
    return (IsMessageKind(item->kind) ? kGap : 0) + std::max(0, item->height);
}

// The content's margins above the first bubble and below the last.
unsigned MarginsHeight() {
    const CRect& m = CVorbelListCtrl::s_margins;
    return static_cast<unsigned>(std::max(0, static_cast<int>(m.top)) + std::max(0, static_cast<int>(m.bottom)));
}

}  // namespace

// Needs a stamp of 14 characters with the hour's two digits at positions 8 and 9; otherwise the
// text is empty and the header shows no time.
std::wstring CVorbelListCtrl::FormatBubbleTime(const std::wstring& stamp) {
    if (stamp.size() < 14 || !std::iswdigit(stamp[8]) || !std::iswdigit(stamp[9]))
        return std::wstring();
    return FormatAmPmTimeOf(CString(stamp.c_str())).GetString();
}

CVorbelListCtrl::CVorbelListCtrl() {
    m_instance = s_instanceCounter++;
    m_scrollInfo.cbSize = sizeof(SCROLLINFO);
}

CVorbelListCtrl::~CVorbelListCtrl() {
    DeleteAllItems();
    // This list's emoticon placements go with it.
    ReleasePlacements(this);
    delete m_pDefaultPicture;
    // Done here, while the members still exist, because OnDestroy runs during this call and uses
    // m_hoverTip.
    if (m_hWnd)
        DestroyWindow();
}

// Call this before adding bubbles: without a window MeasureItem gives them no size, and the total
// height starts again from 0 here.
BOOL CVorbelListCtrl::Create(const RECT& rect, CWnd* parent) {
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    if (!CWnd::Create(cls, L"BubbleCtrl", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, parent,
                      kBubbleListId))
        return FALSE;
    m_pParent = parent;
    m_viewWidth = rect.right - rect.left;
    m_viewHeight = rect.bottom - rect.top;
    m_controlId = kBubbleListId;
    m_totalHeight = 0;
    // The window starts without a bar; UpdateScrollBar brings it back once the content is higher
    // than the view.
    ModifyStyle(WS_VSCROLL, 0, SWP_FRAMECHANGED);
    ShowScrollBar(SB_BOTH, FALSE);
    UpdateScrollBar(0);
    m_renderer.m_keyPrefix = m_keyPrefix;
    // The fonts must be there before the first bubble is measured.
    m_renderer.CreateFonts(this);
    m_hoverTip.Create(this);
    return TRUE;
}

void CVorbelListCtrl::OnDestroy() {
    if (m_hoverTip.GetSafeHwnd())
        m_hoverTip.DestroyWindow();
    CWnd::OnDestroy();
}

// The list owns the picture from here on and deletes it when another replaces it or the list goes.
// Passing the present one again changes nothing; without that test it would be deleted and kept.
void CVorbelListCtrl::SetDefaultPicture(Gdiplus::Image* picture) {
    if (picture == m_pDefaultPicture)
        return;
    delete m_pDefaultPicture;
    m_pDefaultPicture = picture;
}

// Returns null for an index outside the list. Loops and neighbour look-ups here count on that
// instead of checking the range first.
CBubbleItem* CVorbelListCtrl::GetItem(int index) const {
    auto it = m_indexMap.find(index);
    return it == m_indexMap.end() ? nullptr : it->second;
}

const CBubbleItem* CVorbelListCtrl::Previous(const CBubbleItem* item) const {
    // The index map follows the list order, so the bubble before is one look-up away.
    if (!item || item->index <= 0)
        return nullptr;
    const CBubbleItem* previous = GetItem(item->index - 1);
    return previous != item ? previous : nullptr;
}

// ---- Adding, changing and deleting ----

int CVorbelListCtrl::AddItem(const std::wstring& text, const std::wstring& notice, const std::wstring& sideText,
                             const std::wstring&, const std::wstring& face, const int& size, const int& color,
                             const int& background, const int& weight, const int& italic, const int& underline,
                             const int& strikeout, const int& kind, const int&, const int& side,
                             const CString& senderId, const int&, const int&, const int& markup,
                             const RECT& innerMargins, const int& position, const CString& timeStamp,
                             const int& scroll) {
    auto* item = new (std::nothrow) CBubbleItem;
    if (!item)
        return -1;
    item->innerMargins = innerMargins;
    // The index at the end of the list, which holds only if the bubble is appended; InsertItemAt
    // renumbers it when it goes in before another.
    item->index = m_count++;
    item->serial = m_serialCounter++;
    // The counter has already moved on, so this is the serial plus one: serial 7 has block number
    // 8. The three text blocks carry it, and SetItemSerial does not change it.
    item->blockNumber = m_serialCounter;
    item->side = static_cast<short>(side);
    item->leftSide = static_cast<short>(side == 0 ? 1 : 0);
    item->kind = static_cast<short>(kind);
    item->owner = this;
    item->senderId = senderId.GetString();
    item->notice = notice;
    item->sideText = sideText;
    // Without a stamp the bubble gets the present time, so the date line and the header have
    // something to show.
    const std::wstring stamp =
        timeStamp.IsEmpty() ? std::wstring(GetTimeStampText().GetString()) : timeStamp.GetString();
    item->timeStamp = stamp;
    item->timeText = FormatBubbleTime(stamp);
    item->textColor = static_cast<COLORREF>(color);

    CBubbleTextBlock& message = item->messageBlock;
    message.SetDefaultBackground(background);
    message.SetDefaultColor(static_cast<COLORREF>(color));
    message.SetDefaultWeight(weight);
    message.SetDefaultFlags(italic, underline, strikeout);
    message.SetOwner(this);
    message.SetItemNumber(item->blockNumber);
    message.m_markup = markup;
    message.m_selectable = kind == 2 ? 1 : 0;
    message.SetBackground(side == 1 ? 0x8EF5FF : 0xFBFBFB);
    message.SetText(text);

    CBubbleTextBlock& sideBlock = item->sideBlock;
    sideBlock.SetOwner(this);
    sideBlock.SetItemNumber(item->blockNumber);
    // The frame of kind 8 reaches over the side text as well, so that text takes the message's
    // colours and weight. Beside the other kinds it is plain grey.
    if (kind == 8) {
        sideBlock.SetDefaultBackground(background);
        sideBlock.SetDefaultColor(static_cast<COLORREF>(color));
        sideBlock.SetDefaultWeight(weight);
        sideBlock.SetDefaultFlags(italic, underline, strikeout);
    } else {
        sideBlock.SetDefaultBackground(-1);
        sideBlock.SetDefaultColor(0x787878);
        sideBlock.SetDefaultWeight(400);
        sideBlock.SetDefaultFlags(0, 0, 0);
    }
    sideBlock.SetFontHeight(-11);
    if (side == 1)
        sideBlock.SetAlignment(2);
    sideBlock.SetText(sideText);

    item->senderName = GetSenderName(senderId, item).GetString();
    item->thirdBlock.SetOwner(this);
    item->thirdBlock.SetDefaultBackground(-1);
    item->thirdBlock.SetDefaultColor(0x787878);
    item->thirdBlock.SetDefaultWeight(400);
    item->thirdBlock.SetItemNumber(item->blockNumber);
    item->font = LookupFont(face, size, weight, italic, underline, strikeout);

    // Remeasure reports only growth, and the span of an unmeasured message already counts the gap,
    // so the gap has to be added by hand. A message 60 high adds 2 here and 60 below, together its
    // span of 62.
    if (IsMessageKind(kind))
        m_totalHeight += kGap;
    // The content's margins above the first bubble and below the last come with the first bubble.
    if (m_items.empty())
        m_totalHeight += MarginsHeight();
    const bool last = std::next(InsertItemAt(item, position)) == m_items.end();
    // The order matters: EnterSerial compares indexes, and measuring looks at the bubble above, so
    // both need the bubble in its final place.
    EnterSerial(item);
    GrowTotal(Remeasure(item));
    // Appending sets a single top from the known end of the content, so its cost does not grow
    // with the history. With dirty tops nothing is set, since ComputeTops will place all rows.
    if (last) {
        if (!m_topsDirty) {
            if (m_items.size() == 1)
                m_contentEnd = s_margins.top;
            SetTop(item, m_contentEnd);
            m_contentEnd += SpanOf(item);
        }
    } else {
        // The bubble it went in before has another neighbour above now.
        GrowTotal(RemeasureBelowChange(item->index + 1));
        PlaceFrom(item->index);
    }

    UpdateScrollBar(m_autoScroll || scroll);
    if (m_autoScroll || scroll) {
        // The position is kept right even without a window; only the bar needs one.
        m_scrollPos = m_totalHeight > static_cast<unsigned>(m_viewHeight) ? m_totalHeight - m_viewHeight : 0;
        if (m_hWnd)
            SetScrollPos(SB_VERT, static_cast<int>(m_scrollPos), TRUE);
    }
    if (m_hWnd)
        Invalidate(FALSE);
    if (scroll)
        SyncScrollPos();
    return item->index;
}

// The position is the index of the bubble the new one goes in before. A negative or unknown
// position appends it.
std::list<CBubbleItem*>::iterator CVorbelListCtrl::InsertItemAt(CBubbleItem* item, int position) {
    CBubbleItem* before = position >= 0 ? GetItem(position) : nullptr;
    if (!before || before == item) {
        m_items.push_back(item);
        m_indexMap[item->index] = item;
        return std::prev(m_items.end());
    }
    // A bubble goes in among the newest ones as a rule, so the search starts at the end.
    auto at = std::find(m_items.rbegin(), m_items.rend(), before).base();
    // The base of a reverse iterator is one past the element it found, so the step back gives the
    // found bubble itself, and the new one lands before it.
    auto inserted = m_items.insert(std::prev(at), item);
    RenumberFrom(inserted, position);
    // The rows that the pending move is for have moved one place on.
    if (m_shiftFrom != kNoShift && position < m_shiftFrom)
        ++m_shiftFrom;
    return inserted;
}

// Rewrites the index in each bubble and its map entry from here to the end, but removes no entry.
// After a deletion the caller must erase the last key itself.
void CVorbelListCtrl::RenumberFrom(std::list<CBubbleItem*>::iterator from, int index) {
    for (; from != m_items.end(); ++from) {
        (*from)->index = index;
        m_indexMap[index++] = *from;
    }
}

// Returns how much the bubble's span has grown, negative when it shrank: from 60 to 74 gives 14.
// It moves no other row and leaves the total alone; the caller has to pass the sum to GrowTotal
// and place the rows.
int CVorbelListCtrl::Remeasure(CBubbleItem* item) {
    const int before = SpanOf(item);
    const CSize size = MeasureItem(item);
    item->width = size.cx;
    item->height = size.cy;
    // The view width the size belongs to. It is 0 when nothing could be measured, since a real
    // measurement is at least 33 wide.
    item->layoutWidth = size.cx > 0 ? m_viewWidth : 0;
    return SpanOf(item) - before;
}

// Takes the index of the bubble just below the change, whose separator, date line and header
// depend on its neighbour. The bubble after that matters only when it has a notice: the space
// under a notice is 10 or 5 pixels, depending on whether the bubble above shows a header, and that
// may just have changed.
int CVorbelListCtrl::RemeasureBelowChange(int index) {
    CBubbleItem* below = GetItem(index);
    if (!below)
        return 0;
    int grown = Remeasure(below);
    CBubbleItem* next = GetItem(index + 1);
    if (next && !next->notice.empty())
        grown += Remeasure(next);
    return grown;
}

// Adds in a signed, wider type and stops at 0, because the total is unsigned and shrinking below
// zero would wrap it to a huge height.
void CVorbelListCtrl::GrowTotal(long long by) {
    m_totalHeight = static_cast<unsigned>(std::max(0LL, static_cast<long long>(m_totalHeight) + by));
}

// Gives each row from index to the end its top again, starting under the row above. The heights
// must be final by then. It costs one step per row, so it suits changes near the end; PlaceRows is
// the cheaper way in the middle of a history.
void CVorbelListCtrl::PlaceFrom(int index) {
    if (m_topsDirty)
        return;
    index = std::max(0, index);
    auto it = m_indexMap.lower_bound(index);
    int top = s_margins.top;
    // The row above is read through TopOf, so a pending move that starts further up is counted and
    // stays in force.
    if (it != m_indexMap.begin()) {
        const CBubbleItem* above = std::prev(it)->second;
        top = TopOf(above) + SpanOf(above);
    }
    // Every row the pending move is for gets its true top here.
    if (m_shiftFrom >= index)
        ClearShift();
    for (; it != m_indexMap.end(); ++it) {
        SetTop(it->second, top);
        top += SpanOf(it->second);
    }
    m_contentEnd = top;
}

// Places only rows first to last and leaves the growth to a pending move for the rest. The rows
// must be measured already and grown must be their joint growth: if rows 10 to 14 grew by 30,
// those five get new tops and row 15 onwards is noted as 30 lower.
void CVorbelListCtrl::PlaceRows(int first, int last, long long grown) {
    if (m_topsDirty)
        return;
    first = std::max(0, first);
    int top = s_margins.top;
    if (const CBubbleItem* above = first > 0 ? GetItem(first - 1) : nullptr)
        top = TopOf(above) + SpanOf(above);
    for (int index = first; index <= last; ++index) {
        CBubbleItem* item = GetItem(index);
        if (!item)
            break;
        SetTop(item, top);
        top += SpanOf(item);
    }
    ShiftFrom(last + 1, grown);
}

// Moves the rows from index on without visiting them all. A single pending move is kept, a start
// and an amount, which counts for the rows from that start on. When a second move starts
// elsewhere, one stretch of rows is written so that one move is enough again, and the shorter
// stretch is chosen. The content's end moves at once.
void CVorbelListCtrl::ShiftFrom(int index, long long by) {
    if (m_topsDirty || by == 0)
        return;
    m_contentEnd = static_cast<int>(m_contentEnd + by);
    index = std::max(0, index);
    // No row is left to move; only the end of the content was concerned.
    if (index >= m_count)
        return;
    const int move = static_cast<int>(by);
    if (m_shiftFrom >= m_count) {
        m_shiftFrom = index;
        m_shift = move;
        return;
    }
    // The rows from the later of the two starts to the end, compared below with the rows between
    // the starts. With 1000 rows, 30 pending from row 100 and a new 5 from row 110, 10 rows lie
    // between and 890 past: rows 100 to 109 are written with 30, and 35 is pending from 110.
    const int pending = m_shiftFrom, past = m_count - std::max(pending, index);
    if (pending == index) {
        m_shift += move;
    } else if (pending < index) {
        // The rows between keep the pending move only; those past the new start take both.
        if (index - pending <= past) {
            AddToTops(pending, index, m_shift);
            m_shiftFrom = index;
            m_shift += move;
        } else {
            // Few rows lie past the new start, so they get the new move written in, and the
            // pending one stays as it was.
            AddToTops(index, m_count, move);
        }
    } else {
        // The rows between take the new move only; those past the pending start take both.
        if (pending - index <= past) {
            AddToTops(index, pending, move);
            m_shift += move;
        } else {
            // The old move is written into its few rows, so the new one can take over as pending
            // for these and the rows between.
            AddToTops(pending, m_count, m_shift);
            m_shiftFrom = index;
            m_shift = move;
        }
    }
}

// Covers from up to but not including to, and changes the stored tops directly, leaving the
// pending move untouched.
void CVorbelListCtrl::AddToTops(int from, int to, long long by) {
    for (auto it = m_indexMap.lower_bound(from); it != m_indexMap.end() && it->first < to; ++it)
        it->second->contentTop = static_cast<int>(it->second->contentTop + by);
}

// The number picks the text: 0 the sender's name, 1 the side text, 2 the message, 3 the third
// block; another number does nothing. With relayout the bubble is measured again. Without it the
// size stays and only the row's last painted place is redrawn.
void CVorbelListCtrl::SetItemText(int index, int which, const std::wstring& text, int relayout) {
    CBubbleItem* item = GetItem(index);
    if (!item)
        return;
    switch (which) {
    case 0: item->senderName = text; break;
    case 1: item->sideText = text; item->sideBlock.SetText(text); break;
    case 2: item->messageBlock.SetText(text); break;
    case 3: item->thirdText = text; item->thirdBlock.SetText(text); break;
    default: return;
    }
    if (relayout) {
        int grown = Remeasure(item);
        // Side text decides whether the next bubble continues this one (no separator, no header).
        if (which == 1)
            grown += RemeasureBelowChange(index + 1);
        GrowTotal(grown);
        if (grown)
            PlaceFrom(index);
        UpdateScrollBar(0);
        if (m_hWnd)
            Invalidate(TRUE);
    } else if (m_hWnd) {
        InvalidateRect(item->rowRect, TRUE);
    }
}

// A repeated value above 0 is dropped, which spares a repaint for each report of the same
// progress; 0 always goes through. A row off screen takes the value but asks for no paint.
void CVorbelListCtrl::SetItemProgress(int index, int value) {
    if (index < 0 || index >= m_count)
        return;
    CBubbleItem* item = GetItem(index);
    if (!item || (item->progress > 0 && item->progress == value))
        return;
    item->progress = value;
    item->sideBlock.SetProgressValue(value);
    if (m_hWnd && IsVisible(item))
        InvalidateRect(item->rowRect, TRUE);
}

// Several bubbles may share a serial, and the one with the lowest index answers for it. An unknown
// serial gives empty text.
std::wstring CVorbelListCtrl::GetItemData(int serial) const {
    auto it = m_serials.find(serial);
    return it == m_serials.end() ? std::wstring() : it->second.first->userData.str();
}

int CVorbelListCtrl::SetItemData(int serial, const std::wstring& text) {
    auto it = m_serials.find(serial);
    if (it == m_serials.end())
        return 0;
    it->second.first->userData = text;
    return 1;
}

// Gives -1 for a serial no bubble has. The index holds only until a bubble is inserted or deleted
// above it.
int CVorbelListCtrl::FindItemIndex(int serial) const {
    auto it = m_serials.find(serial);
    return it == m_serials.end() ? -1 : it->second.first->index;
}

void CVorbelListCtrl::SetItemSerial(int index, int serial) {
    CBubbleItem* item = GetItem(index);
    if (!item || item->serial == serial)
        return;
    // Must come before the new number is written, because LeaveSerial finds the entry by the
    // bubble's present serial.
    LeaveSerial(item);
    item->serial = serial;
    EnterSerial(item);
}

// Counts the bubbles of a serial and keeps the one with the lowest index as first, so the bubble's
// index must be set before this is called.
void CVorbelListCtrl::EnterSerial(CBubbleItem* item) {
    SerialEntry& entry = m_serials[item->serial];
    ++entry.count;
    if (!entry.first || item->index < entry.first->index)
        entry.first = item;
}

// The bubble must still be in the list with its old serial and index, since both are used to find
// who follows it as first. When it was not the first, lowering the count is enough.
void CVorbelListCtrl::LeaveSerial(CBubbleItem* item) {
    auto it = m_serials.find(item->serial);
    if (it == m_serials.end())
        return;
    SerialEntry& entry = it->second;
    if (--entry.count <= 0) {
        m_serials.erase(it);
        return;
    }
    if (entry.first != item)
        return;
    // The bubbles that share a serial follow one another (a chat gives the bubbles after a transfer's the serial it
    // has last given), so the next bubble is the one as a rule; a history is searched only when it is not.
    CBubbleItem* next = GetItem(item->index + 1);
    if (next && next != item && next->serial == item->serial) {
        entry.first = next;
        return;
    }
    entry.first = nullptr;
    // The list is in index order, so the first match is the one with the lowest index.
    for (CBubbleItem* other : m_items) {
        if (other != item && other->serial == item->serial) {
            entry.first = other;
            break;
        }
    }
    if (!entry.first)
        m_serials.erase(it);
}

// Returns 0 for an unknown index and 1 once the bubble is gone. Each place that holds the pointer,
// from the serial map to the hover, lets go of it before the bubble is deleted.
int CVorbelListCtrl::DeleteItem(int index) {
    CBubbleItem* item = GetItem(index);
    if (!item)
        return 0;
    // Bubbles are deleted near the end of a history (a failed send), so the search starts there, and only the
    // bubbles after the deleted one are touched.
    auto it = std::find(m_items.rbegin(), m_items.rend(), item);
    if (it == m_items.rend())
        return 0;
    LeaveSerial(item);
    // Stepping the reverse iterator once before taking its base gives the found bubble itself;
    // erase returns the one after it, where renumbering starts.
    auto next = m_items.erase(std::next(it).base());
    m_painted.erase(std::remove(m_painted.begin(), m_painted.end(), item), m_painted.end());
    m_marked.erase(item);
    if (m_hoverItem == item)
        m_hoverItem = nullptr;
    if (m_focusedIndex == index)
        m_focusedIndex = -1;
    else if (m_focusedIndex > index)
        --m_focusedIndex;
    // Read while the bubble still exists; it is taken off the total further down.
    const int span = SpanOf(item);
    delete item;
    --m_count;
    // With the count already lowered this is the old last index, which nobody has any more. Of
    // five bubbles without number 2, key 4 goes, and the old 3 and 4 become 2 and 3.
    m_indexMap.erase(m_count);
    RenumberFrom(next, index);
    // The rows that the pending move is for have moved one place back.
    if (m_shiftFrom != kNoShift && index < m_shiftFrom)
        --m_shiftFrom;
    // With the last bubble the content's margins go too, which AddItem added with the first.
    if (m_items.empty()) {
        ClearShift();
        m_totalHeight = 0;
        m_contentEnd = s_margins.top;
    } else {
        // The bubble that followed has another neighbour above now, so its separator, date row and header may
        // come or go.
        GrowTotal(static_cast<long long>(RemeasureBelowChange(index)) - span);
        PlaceFrom(index);
    }
    UpdateScrollBar(0);
    if (m_hWnd)
        Invalidate(TRUE);
    return 1;
}

// Deletes the bubbles and drops the pointers to them, but refreshes neither the scroll bar nor the
// window. The serial counter runs on, so AddItem does not start again at the old numbers.
void CVorbelListCtrl::DeleteAllItems() {
    for (CBubbleItem* item : m_items)
        delete item;
    m_painted.clear();
    m_marked.clear();
    m_allMarked = false;
    m_hoverItem = nullptr;
    // Rows added after this get their tops at the next layout or paint, not one by one.
    m_topsDirty = true;
    ClearShift();
    m_items.clear();
    m_indexMap.clear();
    m_serials.clear();
    m_count = 0;
    m_totalHeight = 0;
}

// ---- Measuring and layout ----

int CVorbelListCtrl::ShowSenderHeader(const CBubbleItem* item) const {
    if (!item)
        return 1;
    const CBubbleItem* previous = Previous(item);
    if (previous && !item->senderId.empty() && item->senderId == previous->senderId && item->sideText.empty() &&
        previous->sideText.empty())
        return 0;
    return 1;
}

namespace {

// Needs a bubble above that has a sender, and no notice on either of the two. The line then
// separates different senders, or the same sender where side text is involved.
bool HasSeparator(const CBubbleItem* item, const CBubbleItem* previous) {
    return previous && !previous->senderId.empty() && item->notice.empty() && previous->notice.empty() &&
           (item->senderId != previous->senderId || !item->sideText.empty() || !previous->sideText.empty());
}

// The first bubble always gets one. After that the first 8 characters of the stamps, the date,
// must differ: "20240305..." above "20240306..." gives a line, and a stamp shorter than 8 gives
// none.
bool HasDateLine(const CBubbleItem* item, const CBubbleItem* previous) {
    if (!previous)
        return true;
    return item->timeStamp.size() >= 8 && previous->timeStamp.size() >= 8 &&
           !item->timeStamp.SamePrefix(previous->timeStamp, 8);
}

}  // namespace

// Runs the steps of DrawItem in measure mode and adds up the heights. A band or margin changed
// here must change there too, or rows overlap or leave holes. Without a window or a view size it
// returns 0 by 0, which Remeasure records as not measured.
CSize CVorbelListCtrl::MeasureItem(CBubbleItem* item) {
    if (!item || m_viewWidth <= 0 || m_viewHeight <= 0 || !m_hWnd)
        return CSize(0, 0);
    CClientDC dc(this);
    CRect rect(0, 0, m_viewWidth, 0);
    m_renderer.AdjustTextRect(&rect, item);
    const int header = ShowSenderHeader(item);
    m_renderer.DrawSenderPicture(&dc, &rect, item, 1);
    m_renderer.DrawHeaderRow(&dc, &rect, item, m_viewWidth, 1);
    m_renderer.ApplyFrame(&dc, &rect, item, m_viewWidth, 1);
    // The measuring call of DrawHeaderRow keeps the rectangle's height, so the row is added here.
    const int extra = !item->senderName.empty() && header ? 24 : 0;
    // What the margins, the picture and the frame have left for message and side text together.
    const int available = rect.Width();

    const CBubbleItem* previous = Previous(item);
    int above = 0;
    if (IsMessageKind(item->kind)) {
        if (HasSeparator(item, previous))
            above += kSeparatorHeight;
        if (HasDateLine(item, previous))
            above += kDateHeight;
    }
    if (!item->notice.empty()) {
        CRect notice(0, 0, m_viewWidth, 0);
        // Closer under a notice when the bubble above continued another; DrawItem makes the same
        // choice.
        const int margin = !previous || ShowSenderHeader(previous) ? 10 : 5;
        m_renderer.DrawNoticeRow(&dc, &notice, item->notice.str(), m_viewWidth, 0, 1);
        above += notice.Height() + margin;
    }

    CRect text(rect.left, 0, rect.left + std::max(0, available), 0);
    int none = 0;
    item->messageBlock.m_cachedRect = CRect(0, 0, 0, 0);
    m_renderer.RenderMessageBlock(&dc, &text, item, &none, 1, kNoPoint, kNoPoint);
    CRect sideRect(0, 0, m_viewWidth, 0);
    item->sideBlock.m_cachedRect = CRect(0, 0, 0, 0);
    m_renderer.RenderSideText(&dc, &sideRect, item, m_viewWidth, 1);
    int textHeight = text.Height(), textWidth = text.Width();
    if (sideRect.Width() > 0) {
        int w = sideRect.Width();
        // Keeps the side text's unwrapped width, from which DrawItem works out how far the frame
        // of kind 8 reaches.
        item->sideBlockWidth = w;
        // If both do not fit side by side with 7 pixels between them, the message is wrapped again
        // beside at most 140 pixels of side text, which then gets what the message leaves. With
        // 300 available, a message of 220 and side text of 100, the message wraps in 193; if it
        // comes out 190 wide, the side text has 103.
        if (textWidth + 7 + w > available) {
            w = std::min(w, 140);
            CRect again(rect.left, 0, rect.left + std::max(0, available - w - 7), 0);
            item->messageBlock.m_cachedRect = CRect(0, 0, 0, 0);
            m_renderer.RenderMessageBlock(&dc, &again, item, &none, 1, kNoPoint, kNoPoint);
            CRect sideAgain(0, 0, std::max(0, available - 7 - again.Width()), 0);
            item->sideBlock.m_cachedRect = CRect(0, 0, 0, 0);
            m_renderer.RenderSideText(&dc, &sideAgain, item, sideAgain.Width(), 1);
            textWidth = again.Width();
            textHeight = std::max(again.Height(), sideAgain.Height());
        } else {
            textHeight = std::max(textHeight, sideRect.Height());
        }
    }
    // The third block wraps at the width the message has ended up with.
    CRect third(rect.left, 0, rect.left + textWidth, 0);
    m_renderer.RenderThirdBlock(&dc, &third, item, 1);
    const int thirdHeight = third.Height();
    int height = thirdHeight + textHeight;
    int width = textWidth;
    if (IsMessageKind(item->kind)) {
        const CRect& m = item->innerMargins;
        // With margins of 8 above and below, text of 40, a separator of 16 and a header of 24, and
        // no third block, this gives 96.
        height = m.top + m.bottom + thirdHeight + textHeight + above + extra;
        width = std::max<int>(m.left + m.right + textWidth, m.left + m.right);
        // The frame of kinds 1 and 8 also gives 9 pixels to its tail; without them the text would wrap.
        if (item->kind != 2)
            width += 9;
    }
    width = std::min<int>(width, m_viewWidth - s_margins.left - s_margins.right);
    // Comes after the upper limit, so 33 holds even in a very narrow view.
    width = std::max(width, 33);
    if (item->kind == 3)
        height = 14;
    return CSize(width, height);
}

void CVorbelListCtrl::RecalcLayout() {
    // Whether the view shows the end of the content is judged at the size the user saw.
    const bool atBottom = m_autoScroll || m_scrollPos >= TopLimit();
    // Keeps OnPaint from drawing with sizes that are half old and half new; the Invalidate at the
    // end brings the full paint.
    m_paintingEnabled = 0;
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_viewWidth = client.Width();
        m_viewHeight = client.Height();
    }
    // At a new width only the rows on screen are measured, so a drag of the frame costs the same in a long history
    // as in a short one.
    if (m_topsDirty)
        ComputeTops();
    if (atBottom)
        LayOutBottom();
    LayOutView();
    m_paintingEnabled = 1;
    UpdateScrollBar(m_autoScroll);
    if (m_hWnd)
        Invalidate(TRUE);
}

// Binary search for the first row whose bottom is at or below the position; m_count when there is
// none. It relies on the tops rising with the index. With row 0 from 0 to 60 and row 1 from 62,
// position 60 gives row 0 and 61, in the gap, gives row 1.
int CVorbelListCtrl::FirstRowReaching(unsigned position) const {
    int first = 0, last = m_count;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        const CBubbleItem* item = GetItem(middle);
        if (item && static_cast<long long>(TopOf(item)) + item->height < static_cast<long long>(position))
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

// Turns a height in the content into a row and a distance from its top, which stays true when rows
// above change size. A point in the gap before a row gets a small negative distance.
CVorbelListCtrl::RowPoint CVorbelListCtrl::PinPoint(int y) const {
    RowPoint point;
    if (y < 0 || m_count == 0)
        return point;
    // Past the last row (no selection, or a select-all's end) the point stays where it is.
    const int row = FirstRowReaching(static_cast<unsigned>(y));
    if (const CBubbleItem* item = row < m_count ? GetItem(row) : nullptr) {
        point.row = row;
        point.offset = y - TopOf(item);
    }
    return point;
}

// The reverse of PinPoint, after the rows are placed. The distance is held to the row's new
// height, so a point in a row that shrank does not slip into the next. A point that was not pinned
// keeps its y.
int CVorbelListCtrl::UnpinPoint(const RowPoint& point, int y) const {
    const CBubbleItem* item = point.row >= 0 ? GetItem(point.row) : nullptr;
    return item ? TopOf(item) + std::min(point.offset, std::max(0, item->height)) : y;
}

// Take the pins before the first Remeasure, since they are read from the old tops and heights.
CVorbelListCtrl::SelectionPins CVorbelListCtrl::PinSelection() const {
    return SelectionPins{PinPoint(m_anchorY), PinPoint(m_selStartY), PinPoint(m_selEndY)};
}

void CVorbelListCtrl::UnpinSelection(const SelectionPins& pins) {
    m_anchorY = UnpinPoint(pins.anchor, m_anchorY);
    m_selStartY = UnpinPoint(pins.start, m_selStartY);
    m_selEndY = UnpinPoint(pins.end, m_selEndY);
}

// Measures outdated rows from the last one upwards until the view is filled, then scrolls to the
// very end. Only these rows are placed, so the length of the history above does not matter.
void CVorbelListCtrl::LayOutBottom() {
    if (!m_hWnd || m_viewWidth <= 0 || m_viewHeight <= 0 || m_count == 0)
        return;
    if (m_topsDirty)
        ComputeTops();
    const SelectionPins pins = PinSelection();
    long long grown = 0;
    // The bottom margin is part of what the view shows at the end, so it counts as covered from
    // the start.
    long long covered = std::max(0, static_cast<int>(s_margins.bottom));
    int first = m_count;
    // One row more than fills the view: a paint also draws the row whose bottom meets the view's top.
    for (int index = m_count - 1; index >= 0 && covered <= m_viewHeight; --index) {
        CBubbleItem* item = GetItem(index);
        if (!item)
            break;
        if (IsStale(item))
            grown += Remeasure(item);
        covered += SpanOf(item);
        first = index;
    }
    if (grown) {
        GrowTotal(grown);
        PlaceFrom(first);
        UnpinSelection(pins);
    }
    m_scrollPos = TopLimit();
}

// Measures the outdated rows on screen without letting the content jump under the user. New
// heights can bring further outdated rows into view, so it repeats until a round finds nothing to
// measure. At the end of the content LayOutBottom takes over.
void CVorbelListCtrl::LayOutView() {
    if (!m_hWnd || m_viewWidth <= 0 || m_viewHeight <= 0 || m_count == 0)
        return;
    if (m_topsDirty)
        ComputeTops();
    const unsigned totalBefore = m_totalHeight, positionBefore = m_scrollPos;
    const long long view = m_viewHeight;
    // Each round measures at least one row, or ends.
    for (int round = 0; round <= m_count; ++round) {
        if (m_scrollPos >= TopLimit()) {
            LayOutBottom();
            break;
        }
        const long long position = m_scrollPos;
        const int first = FirstRowReaching(m_scrollPos);
        if (first >= m_count)
            break;
        // The anchor is the first row on screen whose size is still good. If there is none, the
        // first row itself holds its place and the rows grow downwards from it.
        int anchor = first;
        for (int index = first; index < m_count; ++index) {
            const CBubbleItem* item = GetItem(index);
            if (!item || TopOf(item) > position + view)
                break;
            if (!IsStale(item)) {
                anchor = index;
                break;
            }
        }
        // The rows above the anchor change the view's position by what they grew, so the anchor stays put; so does
        // a selection, which stays on its text. Only the rows on screen are placed.
        const SelectionPins pins = PinSelection();
        long long above = 0, below = 0;
        bool measured = false;
        for (int index = first; index < anchor; ++index) {
            above += Remeasure(GetItem(index));
            measured = true;
        }
        // Where the anchor will be once the rows above it are placed; the loop goes on from there
        // to the end of the moved view.
        long long top = static_cast<long long>(TopOf(GetItem(anchor))) + above;
        int last = anchor - 1;
        for (int index = anchor; index < m_count; ++index) {
            CBubbleItem* item = GetItem(index);
            if (!item || top > position + above + view)
                break;
            if (IsStale(item)) {
                below += Remeasure(item);
                measured = true;
            }
            top += SpanOf(item);
            last = index;
        }
        if (!measured)
            break;
        GrowTotal(above + below);
        PlaceRows(first, last, above + below);
        UnpinSelection(pins);
        // Two rows above the anchor that grew by 20 and 15 take position 500 to 535, and the
        // anchor's top moves by the same 35, so it stays where it was on screen.
        m_scrollPos = static_cast<unsigned>(std::clamp<long long>(position + above, 0, TopLimit()));
    }
    if (m_totalHeight != totalBefore || m_scrollPos != positionBefore)
        ShowViewLayout();
}

// Brings the bars in line after LayOutView, which also runs inside a paint. Showing or hiding the
// bar would change the client width in the middle of that, so this case is left to a timer.
void CVorbelListCtrl::ShowViewLayout() {
    const unsigned view = static_cast<unsigned>(std::max(0, m_viewHeight));
    if ((m_totalHeight > view) != (m_scrollBarShown != 0)) {
        SetTimer(kRelayoutTimer, 0, nullptr);
        return;
    }
    if (!m_scrollBarShown)
        return;
    m_scrollInfo.cbSize = sizeof(SCROLLINFO);
    m_scrollInfo.fMask = SIF_ALL;
    m_scrollInfo.nMin = 0;
    m_scrollInfo.nMax = static_cast<int>(m_totalHeight);
    m_scrollInfo.nPage = view;
    m_scrollInfo.nPos = static_cast<int>(m_scrollPos);
    SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
    if (m_pSkinScroll) {
        if (CScrollBar* bar = m_pSkinScroll->GetScrollBarCtrl(SB_VERT))
            bar->SetScrollPos(static_cast<int>(m_scrollPos), TRUE);
    }
}

// Switching it on lays out at once and goes to the end; switching it off leaves the position
// alone.
void CVorbelListCtrl::SetAutoScroll(int flag) {
    const int before = m_autoScroll;
    m_autoScroll = flag;
    if (flag && !before)
        RecalcLayout();
}

// ---- Scroll rules ----

unsigned CVorbelListCtrl::TopLimit() const {
    // The highest scroll position: a total of 1000 in a view of 400 gives 600. The comparison
    // comes first because the unsigned difference would wrap when everything fits.
    return m_totalHeight > static_cast<unsigned>(m_viewHeight) ? m_totalHeight - static_cast<unsigned>(m_viewHeight)
                                                                : 0;
}

// Shows the bar when the content outgrows the view and hides it when it fits. Force moves to the
// end; a list already at the end stays there as the content grows or shrinks.
void CVorbelListCtrl::UpdateScrollBar(int force) {
    if (!m_hWnd)
        return;
    const unsigned view = static_cast<unsigned>(std::max(0, m_viewHeight));
    if (m_totalHeight > view) {
        const unsigned bottom = m_totalHeight - view;
        if (!m_scrollBarShown) {
            ShowScrollBar(SB_VERT, TRUE);
            ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
            m_scrollBarShown = 1;
        }
        if (force || m_scrollPos + view >= m_totalHeight)
            m_scrollPos = bottom;
        m_scrollInfo.cbSize = sizeof(SCROLLINFO);
        m_scrollInfo.nMin = 0;
        m_scrollInfo.nMax = static_cast<int>(m_totalHeight);
        m_scrollInfo.nPage = view;
        if (force) {
            m_scrollInfo.fMask = SIF_ALL;
            m_scrollInfo.nPos = static_cast<int>(m_scrollPos);
        } else if (m_scrollPos > bottom) {
            m_scrollPos = bottom;
            m_scrollInfo.fMask = SIF_ALL;
            m_scrollInfo.nPos = static_cast<int>(m_scrollPos);
        } else {
            // Only the range and the thumb's size change, so the position the user has scrolled to
            // is left as it is.
            m_scrollInfo.fMask = SIF_RANGE | SIF_PAGE;
        }
        SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
    } else {
        if (m_scrollBarShown) {
            // Sent rather than posted, so the scroll to the top is handled before the bar goes.
            SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
            m_scrollInfo = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, static_cast<int>(m_totalHeight), view, 0, 0};
            SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
            ShowScrollBar(SB_VERT, FALSE);
            ModifyStyle(WS_VSCROLL, 0, SWP_FRAMECHANGED);
            m_scrollPos = 0;
        }
        m_scrollBarShown = 0;
    }
}

// Hands the position to both bars and tells the parent whether the view is away from the end (1)
// or shows it (0).
void CVorbelListCtrl::SyncScrollPos() {
    if (!m_hWnd)
        return;
    SetScrollPos(SB_VERT, static_cast<int>(m_scrollPos), TRUE);
    if (m_pSkinScroll) {
        if (CScrollBar* bar = m_pSkinScroll->GetScrollBarCtrl(SB_VERT))
            bar->SetScrollPos(static_cast<int>(m_scrollPos), TRUE);
    }
    if (m_pParent && m_pParent->m_hWnd) {
        const bool away = m_totalHeight > static_cast<unsigned>(m_viewHeight) && m_scrollPos < TopLimit();
        m_pParent->SendMessage(UWM_BUBBLE_SCROLLED, away ? 1 : 0, 0);
    }
}

int CVorbelListCtrl::CurrentBarPos() const {
    return m_hWnd ? GetScrollPos(SB_VERT) : static_cast<int>(m_scrollPos);
}

// Limits the position to the content and moves both bars. Unlike SyncScrollPos it does not tell
// the parent, and it asks for no repaint.
void CVorbelListCtrl::SetPosition(unsigned position) {
    m_scrollPos = std::min(position, TopLimit());
    SetScrollPos(SB_VERT, static_cast<int>(m_scrollPos), TRUE);
    if (m_pSkinScroll) {
        if (CScrollBar* bar = m_pSkinScroll->GetScrollBarCtrl(SB_VERT))
            bar->SetScrollPos(static_cast<int>(m_scrollPos), TRUE);
    }
}

// ---- Painting ----

BOOL CVorbelListCtrl::OnEraseBkgnd(CDC*) {
    // Reports the background as done. OnPaint covers the whole area from its buffer, and erasing
    // first would make the list flicker.
    return TRUE;
}

// Judges by the place of the last paint. A row that has left the view has an empty rectangle at 0,
// 0 and fails the test.
bool CVorbelListCtrl::IsVisible(const CBubbleItem* item) {
    if (!m_hWnd || !item)
        return false;
    CClientDC dc(this);
    CRect clip;
    dc.GetClipBox(&clip);
    if (clip.IsRectEmpty())
        return false;
    return item->rowRect.bottom > clip.top && item->rowRect.top < clip.bottom;
}

void CVorbelListCtrl::OnPaint() {
    // Made before the test below, because it marks the area as painted; otherwise Windows would
    // keep sending paint messages while painting is off.
    CPaintDC paint(this);
    if (!m_paintingEnabled)
        return;
    CRect client;
    GetClientRect(&client);
    CRect clip;
    paint.GetClipBox(&clip);
    clip.IntersectRect(clip, client);
    if (clip.IsRectEmpty())
        return;
    // The back buffer stays from paint to paint: making and filling a new one costs more than the rows on screen.
    if (!m_backBuffer.GetSafeHandle() || m_backBufferSize != client.Size()) {
        m_backBuffer.DeleteObject();
        if (!m_backBuffer.CreateCompatibleBitmap(&paint, client.Width(), client.Height()))
            return;
        m_backBufferSize = client.Size();
    }
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap* oldBitmap = dc.SelectObject(&m_backBuffer);
    dc.SetWindowOrg(client.left, client.top);
    // A part of the window is clipped to; the whole one needs no clip.
    if (clip != client)
        dc.IntersectClipRect(clip);
    dc.FillSolidRect(clip, RGB(255, 255, 255));
    if (m_topsDirty)
        ComputeTops();
    // Has to come before the offset is worked out, because measuring rows may change the scroll
    // position.
    LayOutView();
    std::vector<CBubbleItem*> before;
    before.swap(m_painted);
    // From content to window coordinates: at position 500 a row with its top at 520 is drawn at y
    // 20.
    const int offset = client.top - static_cast<int>(m_scrollPos);
    int first = 0, last = m_count;
    while (first < last) {
        const int middle = first + (last - first) / 2;
        const CBubbleItem* item = GetItem(middle);
        if (item && TopOf(item) + item->height + offset < clip.top)
            first = middle + 1;
        else
            last = middle;
    }
    // One counter for the whole paint, passed from row to row in list order.
    int selection = 0;
    const bool selecting = m_selStartX != m_selEndX || m_selStartY != m_selEndY;
    for (int index = first; index < m_count; ++index) {
        CBubbleItem* item = GetItem(index);
        if (!item)
            break;
        const int top = TopOf(item) + offset;
        if (top > clip.bottom)
            break;
        item->rowRect = CRect(client.left, top, client.right, top + item->height);
        const CRect row(client.left + s_margins.left, top, client.right - s_margins.right, top + item->height);
        DrawItem(&dc, row, item, &selection, 0);
        m_painted.push_back(item);
        // While a selection exists, each row drawn is noted here, whether or not the selection
        // touches it.
        if (selecting)
            m_marked.insert(item);
    }
    // A paint of a few rows (a progress step, a hover) leaves the other rows and their click areas as they were
    // drawn; only a row that has moved or left the view since is no click target until it is painted again.
    for (CBubbleItem* item : before) {
        if (std::find(m_painted.begin(), m_painted.end(), item) != m_painted.end())
            continue;
        const int top = TopOf(item) + offset;
        const CRect now(client.left, top, client.right, top + item->height);
        if (now == item->rowRect && now.bottom > client.top && now.top < client.bottom)
            m_painted.push_back(item);
        else
            item->rowRect = CRect(0, 0, 0, 0);
    }
    paint.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &dc, clip.left, clip.top, SRCCOPY);
    // A bitmap can be selected into only one context at a time, so it is released here for the
    // next paint.
    dc.SelectObject(oldBitmap);
}

// Places all rows from the heights they have now, outdated or not, and drops the pending move,
// which the new tops already contain. With a top margin of 10, messages 60 and 40 high start at 10
// and 72, and the content ends at 114.
void CVorbelListCtrl::ComputeTops() {
    ClearShift();
    int top = s_margins.top;
    for (CBubbleItem* item : m_items) {
        item->contentTop = top;
        top += SpanOf(item);
    }
    m_contentEnd = top;
    m_topsDirty = false;
}

// Works down from the row's top and takes each band off before the next part is drawn. The
// selection counter comes from OnPaint and goes on to the message block.
void CVorbelListCtrl::DrawItem(CDC* dc, CRect row, CBubbleItem* item, int* selection, int) {
    if (!m_hWnd || !dc || !item)
        return;
    CRect clip;
    dc->GetClipBox(&clip);
    if (row.bottom < clip.top || row.top > clip.bottom)
        return;
    dc->SetBkMode(TRANSPARENT);
    const int pos = static_cast<int>(m_scrollPos);
    // The selection is kept in content coordinates and the blocks are drawn in window coordinates,
    // so the scroll position is taken off.
    CPoint a(m_selStartX, m_selStartY - pos), b(m_selEndX, m_selEndY - pos);
    if (m_selStartX == m_selEndX && m_selStartY == m_selEndY)
        a = b = CPoint(10000000, 10000000);

    const CBubbleItem* previous = Previous(item);
    // Separator, date and notice run across the whole view, so the margins OnPaint took off are
    // put back for them.
    const int fullLeft = row.left - s_margins.left, fullRight = row.right + s_margins.right;
    if (IsMessageKind(item->kind)) {
        if (HasSeparator(item, previous)) {
            dc->FillSolidRect(CRect(fullLeft, row.top + 8, fullRight, row.top + 9), 0xE1E1E1);
            row.top += kSeparatorHeight;
        }
        if (HasDateLine(item, previous)) {
            m_renderer.DrawDateRow(dc, row.top, fullRight, item->timeStamp.str(), 0);
            row.top += kDateHeight;
        }
    }
    if (!item->notice.empty()) {
        const int margin = !previous || ShowSenderHeader(previous) ? 10 : 5;
        CRect notice(0, row.top, fullRight, row.top);
        m_renderer.DrawNoticeRow(dc, &notice, item->notice.str(), fullRight, 0, 0);
        row.top = notice.bottom + margin;
    }
    const int header = ShowSenderHeader(item);
    // A bubble that continues the one above passes 1, which indents its text without drawing the
    // picture.
    m_renderer.DrawSenderPicture(dc, &row, item, header ? 0 : 1);
    // The room before the bubble is fitted to its side; it limits the frame of kind 8 on the left.
    CRect full = row;
    m_renderer.AlignRectToSide(&row, item);
    if (item->kind != 8) {
        // Before the header row, because the side text's place is counted from the top of that
        // row.
        m_renderer.RenderSideText(dc, &row, item, fullRight, 0);
        if (header)
            m_renderer.DrawHeaderRow(dc, &row, item, fullRight, 0);
        m_renderer.ApplyFrame(dc, &row, item, fullRight, 0);
        m_renderer.RenderMessageBlock(dc, &row, item, selection, 0, a, b);
    } else {
        // Kind 8 has one frame around message and side text. The widening is done on a copy, so
        // the message keeps its own place: a side 0 row ending at 246 with side text 100 wide gets
        // a frame up to 354, but no closer than 8 pixels to the view's edge.
        CRect frame = row;
        const int reach = item->sideBlockWidth + 8;
        if (item->side == 1)
            frame.left = std::max<int>(frame.left - reach, full.left + 8);
        else
            frame.right = std::min<int>(frame.right + reach, fullRight - 8);
        // Leaves the header row above the frame.
        frame.top += 24;
        m_renderer.ApplyFrame(dc, &frame, item, fullRight, 0);
        // After the frame, whose fill would otherwise cover it.
        m_renderer.RenderSideText(dc, &row, item, fullRight, 0);
        if (header)
            m_renderer.DrawHeaderRow(dc, &row, item, fullRight, 0);
        // The frame is already painted, so this call only shrinks the row to the text area.
        m_renderer.ApplyFrame(dc, &row, item, fullRight, 1);
        m_renderer.RenderMessageBlock(dc, &row, item, selection, 0, a, b);
        m_renderer.RenderThirdBlock(dc, &row, item, 0);
    }
}
