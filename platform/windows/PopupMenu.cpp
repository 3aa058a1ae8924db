// TrackPopupMenu: each open menu level is a top-level, topmost tool window of the window layer that never takes
// activation; while any level is open the calling thread runs a nested loop (timers, posted messages and paints go
// on) and all mouse and keyboard input of the program goes to the menu. Owner-drawn items are measured and drawn by
// the owner window through WM_MEASUREITEM and WM_DRAWITEM; plain items are drawn here in a neutral light look.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/windows/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/base/Geometry.h"
#include "platform/windows/Menu.h"
#include "platform/windows/MenuInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WindowGuard.h"

namespace platform::detail {
namespace {

// The name is the window class Windows itself uses for its menus, so code that looks a menu window
// up by class can find these too.
constexpr wchar_t kMenuClass[] = L"#32768";
// A 1-pixel border and a 2-pixel margin surround the items.
constexpr int kFrame = 3;
// Sub-menus open (and close) once the pointer has rested this long on an item.
constexpr int kSubMenuDelayMs = 300;

// The look of plain items.
constexpr COLORREF kBackground = RGB(0xFA, 0xFA, 0xFA);
constexpr COLORREF kBorder = RGB(0x9C, 0x9C, 0x9C);
constexpr COLORREF kHighlight = RGB(0xDD, 0xEA, 0xF7);
constexpr COLORREF kHighlightFrame = RGB(0xA6, 0xC8, 0xEC);
constexpr COLORREF kText = RGB(0x1E, 0x1E, 0x1E);
constexpr COLORREF kGrayText = RGB(0x9A, 0x9A, 0x9A);
constexpr COLORREF kSeparator = RGB(0xD6, 0xD6, 0xD6);
constexpr COLORREF kArrow = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kLightArrow = RGB(0xF4, 0xF4, 0xF4);
constexpr int kPlainMinHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr int kTextLeft = 28;     // room for the check mark
constexpr int kShortcutGap = 24;  // between a label and its shortcut text
constexpr int kRightMargin = 22;  // room for the sub-menu arrow

// Either flag alone makes an item unusable. It can still be highlighted; only choosing it or
// opening its sub-menu is refused.
bool IsEnabled(const MenuItem& item) {
    return !(item.flags & (MF_GRAYED | MF_DISABLED));
}
bool IsSeparator(const MenuItem& item) {
    return (item.flags & MF_SEPARATOR) != 0;
}
// Both the flag and a sub-menu handle are needed. An item with the flag but a null handle counts
// as a plain one, and choosing it ends the menu with its id.
bool IsPopup(const MenuItem& item) {
    return (item.flags & MF_POPUP) && item.subMenu;
}
bool IsOwnerDrawn(const MenuItem& item) {
    return (item.flags & MF_OWNERDRAW) != 0;
}

// The label without its mnemonic marks, and the shortcut text after a tab.
void SplitText(const std::wstring& text, std::wstring& label, std::wstring& shortcut) {
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
    // shortcut is empty, and Measure then reserves no gap for it.
    std::size_t tab = text.find(L'\t');
    label = tab == std::wstring::npos ? text : text.substr(0, tab);
    shortcut = tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
}

// Each mark is dropped and the character after it is kept, so "&File" gives "File" and "R&&D"
// gives "R&D". A lone mark at the very end stays. The result serves for measuring only; drawing
// passes the marked text and lets DT_HIDEPREFIX hide them.
std::wstring WithoutPrefixes(const std::wstring& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// The mnemonic letter of an item's text ("&F" gives 'f'), or 0.
wchar_t MnemonicOf(const std::wstring& text) {
    // The bound stops one short of the end, so text[i + 1] exists and a mark in the last place
    // names no letter.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&')
            continue;
        // A doubled mark stands for a literal ampersand. Both are stepped over, so "R&&D" gives 0,
        // while "A&&&B" gives 'b'.
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towlower(text[i + 1]));
    }
    return 0;
}

// The rows of a level lie one below the other without gaps. A height may be 0 when an owner
// measures its item so; such an item can be reached by the keyboard but is never under the
// pointer.
struct ItemBox {
    int top = 0;  // client coordinates of the menu window
    int height = 0;
};

// One open menu window. The boxes are taken when the level opens, box i for item i of the menu,
// and are not measured again; the menu itself may change afterwards, so an index has to be checked
// against both (see ItemOf).
struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    int parentIndex = -1;  // the item of the level before that opened this one
    int width = 0;         // every item is as wide as the widest
    std::vector<ItemBox> boxes;
    // Index of the highlighted item, or -1 for none.
    int selected = -1;
};

class Tracker;
// Set only while TrackPopupMenu runs. The window procedure, the input filter, EndMenu and
// GetMenuItemRect reach the running menu through it, and a non-null value is also what refuses a
// second menu.
Tracker* g_tracker = nullptr;

// Sees every input event of the program while a menu is tracked.
class InputFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

class Tracker {
public:
    Tracker(HMENU menu, UINT flags, HWND owner) : m_root(menu), m_flags(flags), m_owner(owner) {
        // A negative height asks for a character height of 12 pixels, where a positive one would
        // mean the whole cell with its leading.
        m_font = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
        m_boldFont = ::CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
        m_timer.setSingleShot(true);
        // The connection has no context object, but the timer is a member, so it cannot fire into
        // a tracker that is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ApplyHover(); });
    }
    ~Tracker() {
        ::DeleteObject(m_font);
        ::DeleteObject(m_boldFont);
    }
    // A copy would delete the same fonts twice.
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Shows the menu at the point and tracks it until it closes; true when it was shown. The chosen id is in
    // Result(), 0 when nothing was chosen.
    bool Run(int x, int y) {
        bool notify = !(m_flags & TPM_NONOTIFY);
        if (notify)
            ::SendMessageW(m_owner, WM_ENTERMENULOOP, TRUE, 0);
        // The menu takes the mouse from whoever held it.
        if (::GetCapture())
            ::ReleaseCapture();
        // The message above runs the owner's code, which may already have called EndMenu. Nothing
        // is opened then, and the caller hears that no menu was shown.
        bool shown = !m_done && OpenLevel(m_root, -1, nullptr, POINT{x, y});
        if (shown && !m_done) {
            QCoreApplication::instance()->installEventFilter(&m_filter);
            Grab();
            QEventLoop loop;
            m_loop = &loop;
            // Finish can only leave a loop that m_loop points at. When the menu was ended before
            // that, the flag is the one trace of it, and exec would wait for an exit that has
            // already passed.
            if (!m_done)
                loop.exec();
            // The loop is a local of this block, so a Finish that comes later, while the levels
            // close, must not reach it.
            m_loop = nullptr;
            QCoreApplication::instance()->removeEventFilter(&m_filter);
            ReleaseGrab();
        }
        // A hover still pending must not act once tracking is over, since closing the levels runs
        // the owner's code again. The levels go before WM_EXITMENULOOP, so the owner hears each
        // WM_UNINITMENUPOPUP inside the loop's pair of messages.
        m_timer.stop();
        CloseLevelsFrom(0);
        if (notify)
            ::SendMessageW(m_owner, WM_EXITMENULOOP, TRUE, 0);
        return shown;
    }

    UINT Result() const { return m_result; }

    // The index is a position in the menu, not an item id. Only levels open now are searched; for
    // another menu the result is false and the rectangle is left untouched. With a client origin
    // at (100, 200), a first item 150 wide and 22 high gives (103, 203) to (253, 225).
    bool ItemScreenRect(HMENU menu, UINT index, RECT* rect) const {
        for (const Level& level : m_levels) {
            if (level.menu != menu || index >= level.boxes.size() || !level.hwnd)
                continue;
            RECT r = ItemRect(level, static_cast<int>(index));
            POINT origin{0, 0};
            ::ClientToScreen(level.hwnd, &origin);
            ::OffsetRect(&r, origin.x, origin.y);
            *rect = r;
            return true;
        }
        return false;
    }

    // The first call decides: a choice already made is not replaced by a later Finish(0), say from
    // the owner's window going. No window is closed here. The levels stay until Run gets control
    // back from its loop, so code further up the stack still finds them.
    void Finish(UINT id) {
        if (m_done)
            return;
        m_done = true;
        m_result = id;
        if (m_loop)
            m_loop->exit(0);
    }

    // True swallows the event. The filter sits on the application and a grab sends the pointer to
    // a single window, so positions are taken in screen coordinates and matched to the levels
    // here, whichever object was to get the event. Paints, timers and other kinds fall through to
    // their receivers.
    bool Filter(QEvent* e) {
        switch (e->type()) {
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                OnMouseMove(ToPoint(me->globalPosition().toPoint()));
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* me = static_cast<QMouseEvent*>(e);
                OnPress(ToPoint(me->globalPosition().toPoint()));
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                // The left button chooses in any case, the right one only with TPM_RIGHTBUTTON.
                // Other releases do nothing but are still swallowed.
                bool chooses =
                    me->button() == Qt::LeftButton || (me->button() == Qt::RightButton && (m_flags & TPM_RIGHTBUTTON));
                if (chooses)
                    OnRelease(ToPoint(me->globalPosition().toPoint()));
                return true;
            }
            case QEvent::KeyPress: {
                auto* ke = static_cast<QKeyEvent*>(e);
                OnKey(ke->key(), ke->text().toStdWString());
                return true;
            }
            // Accepting tells Qt to deliver the key as an ordinary KeyPress, which comes back
            // here. Otherwise a shortcut of the window below could fire instead of the menu's
            // mnemonic.
            case QEvent::ShortcutOverride:
                e->accept();
                return true;
            case QEvent::KeyRelease:
            // Swallowed without effect, so a window under the menu does not scroll or open its own
            // context menu.
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
        }
    }

    void Paint(HWND hwnd) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        Level* level = LevelOf(hwnd);
        if (level && dc) {
            RECT client;
            ::GetClientRect(hwnd, &client);
            // The whole client area takes the border colour and the fill one pixel further in
            // leaves just the border showing. Together they cover every pixel, which is why
            // WM_ERASEBKGND needs to do nothing.
            FillSolid(dc, client, kBorder);
            RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
            FillSolid(dc, inside, kBackground);
            // The level is followed by index from here on: drawing an owner-drawn item runs the
            // owner's code, and a pointer into m_levels does not survive a change of the stack.
            std::size_t depth = static_cast<std::size_t>(level - m_levels.data());
            for (std::size_t i = 0; i < m_levels[depth].boxes.size(); ++i) {
                DrawItem(depth, static_cast<int>(i), dc, ODA_DRAWENTIRE);
                if (m_levels.size() <= depth)
                    break;  // the owner closed the menu while drawing
            }
        }
        if (dc)
            ::EndPaint(hwnd, &ps);
        // On a desktop a grab only holds once the window is on the screen: take it again after the first paint.
        if (level && level == m_levels.data() && !m_grabbedOnScreen) {
            // Done once per menu, on the root's first paint; later repaints leave the grab as it
            // is.
            m_grabbedOnScreen = true;
            Grab();
        }
    }

    void WindowDestroyed(HWND hwnd) {
        // WM_DESTROY also arrives for the windows CloseLevelsFrom destroys itself. Without this
        // test, closing one sub-menu would end the whole menu.
        if (m_closing)
            return;
        // Destroyed from outside (its owner went): the menu is over.
        if (Level* level = LevelOf(hwnd))
            level->hwnd = nullptr;
        Finish(0);
    }

    // The menu a level's window shows.
    HMENU MenuOf(HWND hwnd) {
        Level* level = LevelOf(hwnd);
        return level ? level->menu : nullptr;
    }

private:
    static POINT ToPoint(const QPoint& p) { return POINT{p.x(), p.y()}; }

    static void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
        HBRUSH brush = ::CreateSolidBrush(color);
        ::FillRect(dc, &rect, brush);
        ::DeleteObject(brush);
    }

    // Callers may pass -1 or an outdated index and get null. The pointer leads into the menu's own
    // list, so it holds only until the owner's code changes that menu; where such code runs in
    // between, a copy of the item is needed.
    const MenuItem* ItemOf(std::size_t depth, int index) const {
        if (depth >= m_levels.size() || index < 0)
            return nullptr;
        HMENU menu = m_levels[depth].menu;
        if (!platform::detail::IsMenu(menu) || static_cast<std::size_t>(index) >= menu->items.size())
            return nullptr;
        // An item added after the level was measured has no box, so it has no place in the window.
        if (static_cast<std::size_t>(index) >= m_levels[depth].boxes.size())
            return nullptr;
        return &menu->items[static_cast<std::size_t>(index)];
    }

    Level* LevelOf(HWND hwnd) {
        for (Level& level : m_levels) {
            if (level.hwnd == hwnd)
                return &level;
        }
        return nullptr;
    }

    // The level's width leaves out the frame: a width of 150 gives items from x = 3 to 153 in a
    // window 156 wide.
    RECT ItemRect(const Level& level, int index) const {
        const ItemBox& box = level.boxes[static_cast<std::size_t>(index)];
        return RECT{kFrame, box.top, kFrame + level.width, box.top + box.height};
    }

    // ---- Opening and closing levels ----

    void Measure(Level& level) {
        // The screen's device context serves for measuring, as the level has no window yet: its
        // size has to be known before it is created.
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ oldFont = ::SelectObject(dc, m_font);
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        // Four pixels of air above and below the text, but never under the minimum: a text height
        // of 14 gives 22, one of 16 gives 24.
        int plainHeight = std::max(kPlainMinHeight, static_cast<int>(tm.tmHeight) + 8);
        int top = kFrame;
        level.width = 0;
        std::size_t count = level.menu->items.size();
        for (std::size_t i = 0; i < count; ++i) {
            // WM_MEASUREITEM runs the owner's code, which may destroy or shorten the menu between
            // two items, so both are tested anew each time round. For the same reason the item is
            // copied before it is used.
            if (!platform::detail::IsMenu(level.menu) || i >= level.menu->items.size())
                break;
            MenuItem item = level.menu->items[i];
            int width = 0;
            int height = 0;
            if (IsOwnerDrawn(item)) {
                // The height is filled in beforehand, so an owner that sets only the width gets a
                // row as high as a plain one.
                MEASUREITEMSTRUCT mis{ODT_MENU,     0, static_cast<UINT>(item.id), 0, static_cast<UINT>(plainHeight),
                                      item.itemData};
                ::SendMessageW(m_owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
                width = static_cast<int>(mis.itemWidth);
                height = static_cast<int>(mis.itemHeight);
            } else if (IsSeparator(item)) {
                height = kSeparatorHeight;
            } else {
                std::wstring label, shortcut;
                SplitText(item.text, label, shortcut);
                label = WithoutPrefixes(label);
                SIZE labelSize{0, 0}, shortcutSize{0, 0};
                ::SelectObject(dc, (item.flags & MF_DEFAULT) ? m_boldFont : m_font);
                ::GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &labelSize);
                ::GetTextExtentPoint32W(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &shortcutSize);
                // A label 60 wide with a shortcut 40 wide needs 28 + 60 + 24 + 40 + 22 = 174;
                // without the shortcut it needs 110.
                width =
                    kTextLeft + labelSize.cx + (shortcut.empty() ? 0 : kShortcutGap + shortcutSize.cx) + kRightMargin;
                height = plainHeight;
            }
            // An owner's unsigned size can turn negative in the cast to int. It counts as 0, so
            // the rows below never move up over earlier ones.
            level.width = std::max(level.width, std::max(width, 0));
            level.boxes.push_back(ItemBox{top, std::max(height, 0)});
            top += std::max(height, 0);
        }
        ::SelectObject(dc, oldFont);
        ::ReleaseDC(nullptr, dc);
    }

    // Places a level's window: the root at the point by the alignment flags, a sub-menu beside its parent item;
    // both kept within the work area of the monitor there.
    POINT Place(int width, int height, const Level* parent, POINT at) const {
        // A one-pixel rectangle at the point picks the monitor, so a menu opened on a second
        // screen stays on that screen.
        RECT work = WorkAreaNear(RECT{at.x, at.y, at.x + 1, at.y + 1});
        int x = at.x;
        int y = at.y;
        if (!parent) {
            if (m_flags & TPM_RIGHTALIGN) {
                x -= width;
            } else if (m_flags & TPM_CENTERALIGN) {
                x -= width / 2;
            }
            if (m_flags & TPM_BOTTOMALIGN) {
                y -= height;
            } else if (m_flags & TPM_VCENTERALIGN) {
                y -= height / 2;
            }
            // A menu aligned to start at the point flips to its other side: at x = 1900, 200 wide,
            // with the work area ending at 1920, it goes to 1700. One aligned right or centred is
            // pushed back to the edge instead. The vertical direction works alike.
            if (x + width > work.right)
                x = (m_flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN)) ? work.right - width : at.x - width;
            if (y + height > work.bottom)
                y = (m_flags & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) ? work.bottom - height : at.y - height;
        } else {
            RECT parentRect;
            ::GetWindowRect(parent->hwnd, &parentRect);
            // To the right of the parent, overlapping its frame; to the left when there is no room.
            if (x + width > work.right)
                x = parentRect.left - width + kFrame;
            // A sub-menu slides up rather than flipping, so it stays beside its parent item.
            if (y + height > work.bottom)
                y = work.bottom - height;
        }
        // The left and top edges are applied last and so win: a menu larger than the work area
        // keeps its first items in sight.
        x = std::max(x, static_cast<int>(work.left));
        y = std::max(y, static_cast<int>(work.top));
        return POINT{x, y};
    }

    bool OpenLevel(HMENU menu, int parentIndex, const Level* parent, POINT at) {
        // The owner may fill or change the menu while it handles this message, so the menu is
        // tested for being alive and non-empty only afterwards. The low word carries the position
        // of the item that opens the sub-menu, and 0 for the root.
        if (!(m_flags & TPM_NONOTIFY)) {
            ::SendMessageW(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                           MAKELPARAM(parentIndex < 0 ? 0 : parentIndex, FALSE));
        }
        if (m_done || !platform::detail::IsMenu(menu) || menu->items.empty())
            return false;
        Level level;
        level.menu = menu;
        level.parentIndex = parentIndex;
        Measure(level);
        if (m_done || level.boxes.empty())
            return false;
        int width = level.width + 2 * kFrame;
        // Rows of 22, 7 and 22 have their tops at 3, 25 and 32 and end at 54, which makes a window
        // 57 high.
        int height = (level.boxes.back().top + level.boxes.back().height) + kFrame;
        if (parent) {
            RECT parentRect;
            ::GetWindowRect(parent->hwnd, &parentRect);
            const ItemBox& box = parent->boxes[static_cast<std::size_t>(parentIndex)];
            // One frame up and one frame to the left, so the sub-menu's first item lines up with
            // its parent item: with the parent window at y = 100 and the item at 25, the sub-menu
            // starts at 122 and its first item at 125. The point passed in by the caller counts
            // only for the root.
            at = POINT{parentRect.right - kFrame, parentRect.top + box.top - kFrame};
        }
        POINT origin = Place(width, height, parent, at);
        // WS_EX_NOACTIVATE leaves the owner the active window while the menu is up; the keys reach
        // the menu through the filter, not through focus.
        level.hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, L"", WS_POPUP,
                                       origin.x, origin.y, width, height, m_owner, nullptr, nullptr, nullptr);
        if (!level.hwnd)
            return false;
        // Stacked before it is shown, as Paint finds a level by its window and would draw nothing
        // for an unknown one. The push may move the stack's storage, so the parent pointer must
        // not be used after it.
        m_levels.push_back(level);
        ::SetWindowPos(level.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        return true;
    }

    // Closes the given level and those above it, the deepest first; a depth past the top does
    // nothing. Each level leaves the stack before its window is destroyed and the owner is told,
    // so code run by either no longer finds it.
    void CloseLevelsFrom(std::size_t depth) {
        while (m_levels.size() > depth) {
            Level level = m_levels.back();
            m_levels.pop_back();
            if (level.hwnd && ::IsWindow(level.hwnd)) {
                // The grab sits on the root's frame, so it is let go while that window still
                // exists. Closing sub-menus alone leaves it in place.
                if (depth == 0 && m_levels.empty())
                    ReleaseGrab();
                m_closing = true;
                ::DestroyWindow(level.hwnd);
                m_closing = false;
            }
            // Sent also for a level whose window was destroyed from outside, since the owner was
            // told of its opening.
            if (!(m_flags & TPM_NONOTIFY)) {
                ::SendMessageW(m_owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
            }
        }
    }

    bool OpenSubMenu(std::size_t depth, int index, bool selectFirst) {
        const MenuItem* item = ItemOf(depth, index);
        if (!item || !IsPopup(*item) || !IsEnabled(*item))
            return false;
        // Already open from this very item: it stays as it is, with its own highlight, instead of
        // closing and opening again.
        if (m_levels.size() > depth + 1 && m_levels[depth + 1].parentIndex == index)
            return true;
        CloseLevelsFrom(depth + 1);
        HMENU sub = item->subMenu;
        if (!OpenLevel(sub, index, &m_levels[depth], POINT{0, 0}))
            return false;
        // The keyboard asks for a highlighted first item so the arrow keys have a place to start.
        // The pointer brings its own highlight and passes false.
        if (selectFirst)
            MoveSelection(m_levels.size() - 1, +1);
        return true;
    }

    // ---- Grabbing the pointer and the keyboard ----

    // On a desktop the grab brings clicks outside the program's windows here, so they close the menu.
    void Grab() {
        // Only a desktop has a pointer to grab; the headless platforms only complain.
        if (m_levels.empty() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            return;
        // The root's frame grabs for the levels above it too: Filter works out the level from the
        // screen position.
        WindowRecord* rec = FindLive(m_levels.front().hwnd);
        if (!rec || !rec->frame)
            return;
        // Held as a guarded pointer, so when the frame is destroyed in the meantime ReleaseGrab
        // finds null and does nothing.
        m_grabber = rec->frame;
        m_grabber->grabMouse();
        m_grabber->grabKeyboard();
    }

    void ReleaseGrab() {
        if (!m_grabber)
            return;
        m_grabber->releaseMouse();
        m_grabber->releaseKeyboard();
        m_grabber = nullptr;
    }

    // ---- Selection and drawing ----

    void DrawItem(std::size_t depth, int index, HDC dc, UINT action) {
        const MenuItem* found = ItemOf(depth, index);
        if (!found)
            return;
        // Copied because WM_DRAWITEM runs the owner's code, which may change the menu, and the
        // item is needed again afterwards for its arrow.
        MenuItem item = *found;
        Level& level = m_levels[depth];
        RECT rect = ItemRect(level, index);
        bool selected = level.selected == index;
        HMENU menu = level.menu;
        // The saved state brings back the clipping and whatever the owner selected into the device
        // context, so one item's drawing cannot affect the next.
        int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
        if (IsOwnerDrawn(item)) {
            UINT state = (selected ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                         ((item.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                         ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0) | ((item.flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
            // For a menu item, the window field of this structure carries the menu's handle, as
            // the Win32 convention has it.
            DRAWITEMSTRUCT dis{ODT_MENU, 0,     static_cast<UINT>(item.id),
                               action,   state, reinterpret_cast<HWND>(menu),
                               dc,       rect,  item.itemData};
            ::SendMessageW(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        } else {
            DrawPlainItem(dc, item, rect, selected);
        }
        ::RestoreDC(dc, saved);
        // Drawn after the owner's part and outside its clipping, so owner-drawn items with a
        // sub-menu get the same arrow as plain ones.
        if (IsPopup(item))
            DrawArrow(dc, rect, IsEnabled(item));
    }

    void DrawPlainItem(HDC dc, const MenuItem& item, const RECT& rect, bool selected) {
        // A selection change redraws the item straight over the old picture, so the former
        // highlight has to be painted out first.
        FillSolid(dc, rect, kBackground);
        int middle = (rect.top + rect.bottom) / 2;
        if (IsSeparator(item)) {
            FillSolid(dc, RECT{rect.left + 4, middle, rect.right - 4, middle + 1}, kSeparator);
            return;
        }
        if (selected) {
            FillSolid(dc, rect, kHighlightFrame);
            FillSolid(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, kHighlight);
        }
        COLORREF color = IsEnabled(item) ? kText : kGrayText;
        if (item.flags & MF_CHECKED) {
            HPEN pen = ::CreatePen(PS_SOLID, 2, color);
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            // The mark spans 8 to 17 pixels from the left edge, inside the 28 kept free before the
            // label.
            POINT mark[3] = {{rect.left + 8, middle}, {rect.left + 11, middle + 3}, {rect.left + 17, middle - 4}};
            ::Polyline(dc, mark, 3);
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
        }
        std::wstring label, shortcut;
        SplitText(item.text, label, shortcut);
        HGDIOBJ oldFont = ::SelectObject(dc, (item.flags & MF_DEFAULT) ? m_boldFont : m_font);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, color);
        // Label and shortcut share one rectangle, one drawn from the left and the other from the
        // right. They do not meet because Measure made the level wide enough for both and the gap.
        RECT text{rect.left + kTextLeft, rect.top, rect.right - kRightMargin, rect.bottom};
        ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
        if (!shortcut.empty()) {
            ::DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text,
                        DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        ::SelectObject(dc, oldFont);
    }

    static void DrawArrow(HDC dc, const RECT& rect, bool enabled) {
        int cx = rect.right - 10;
        int cy = (rect.top + rect.bottom) / 2;
        POINT points[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
        // An owner may paint its highlight in any colour: the arrow takes the contrast of what lies under it.
        COLORREF under = ::GetPixel(dc, cx - 6, cy);
        // The pixel sampled lies left of the arrow, so an arrow drawn earlier does not disturb the
        // result. The plain highlight averages (221 + 234 + 247) / 3 = 234 and gets the dark
        // arrow; a navy of (0, 0, 128) averages 42 and gets the light one. An unreadable pixel
        // counts as light.
        bool dark = under != CLR_INVALID && (GetRValue(under) + GetGValue(under) + GetBValue(under)) / 3 < 128;
        COLORREF color = enabled ? (dark ? kLightArrow : kArrow) : kGrayText;
        HBRUSH brush = ::CreateSolidBrush(color);
        HPEN pen = ::CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        ::Polygon(dc, points, 3);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(brush);
        ::DeleteObject(pen);
    }

    // Moves the highlight and redraws the two items at once, as a selection change (ODA_SELECT).
    void Select(std::size_t depth, int index) {
        if (depth >= m_levels.size())
            return;
        Level& level = m_levels[depth];
        // Mouse moves come here one after another, so an unchanged selection must not cost a
        // redraw.
        if (level.selected == index)
            return;
        int old = level.selected;
        // Set before drawing, because DrawItem reads it: the old item then comes out plain and the
        // new one highlighted.
        level.selected = index;
        // Kept apart from the level, since the owner's code may close the level during the first
        // DrawItem. The device context still has to be given back, and the stack is tested again
        // before the second item.
        HWND hwnd = level.hwnd;
        HDC dc = ::GetDC(hwnd);
        if (!dc)
            return;
        if (old >= 0)
            DrawItem(depth, old, dc, ODA_SELECT);
        if (index >= 0 && depth < m_levels.size())
            DrawItem(depth, index, dc, ODA_SELECT);
        ::ReleaseDC(hwnd, dc);
    }

    // Keyboard: the next item that is not a separator, in either direction, wrapping around.
    void MoveSelection(std::size_t depth, int step) {
        const Level& level = m_levels[depth];
        int count = static_cast<int>(level.boxes.size());
        int index = level.selected;
        for (int tries = 0; tries < count; ++tries) {
            // Adding the count keeps the sum from going negative: with 5 items, up from 0 gives (0
            // - 1 + 5) % 5 = 4. With nothing selected, down starts at the first item and up at the
            // last. The number of tries ends the search in a menu of separators only.
            index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
            const MenuItem* item = ItemOf(depth, index);
            if (item && !IsSeparator(*item)) {
                Select(depth, index);
                return;
            }
        }
    }

    // The common end of a mouse release, Enter and a mnemonic. Separators and disabled items are
    // ignored and leave the menu open, and a sub-menu opens instead of ending the menu.
    void Choose(std::size_t depth, int index) {
        const MenuItem* item = ItemOf(depth, index);
        if (!item || IsSeparator(*item) || !IsEnabled(*item))
            return;
        if (IsPopup(*item)) {
            OpenSubMenu(depth, index, true);
            return;
        }
        Finish(static_cast<UINT>(item->id));
    }

    // ---- Mouse ----

    // The deepest open level whose window holds the point, or -1.
    int LevelAt(POINT p) const {
        // A sub-menu overlaps its parent by the width of the frame, so the search starts with the
        // deepest level, and the shared strip belongs to the sub-menu.
        for (int d = static_cast<int>(m_levels.size()) - 1; d >= 0; --d) {
            RECT r;
            if (::GetWindowRect(m_levels[static_cast<std::size_t>(d)].hwnd, &r) && ::PtInRect(&r, p))
                return d;
        }
        return -1;
    }

    int ItemAt(std::size_t depth, POINT p) const {
        const Level& level = m_levels[depth];
        POINT client = p;
        ::ScreenToClient(level.hwnd, &client);
        // The frame belongs to no item. Rows include their top and exclude their bottom, so a row
        // from 3 to 25 and the next from 25 never both claim a point.
        if (client.x < kFrame || client.x >= kFrame + level.width)
            return -1;
        for (std::size_t i = 0; i < level.boxes.size(); ++i) {
            const ItemBox& box = level.boxes[i];
            if (client.y >= box.top && client.y < box.top + box.height)
                return static_cast<int>(i);
        }
        return -1;
    }

    void OnMouseMove(POINT p) {
        int d = LevelAt(p);
        if (d < 0) {
            // Off the menus: the deepest level lets go of its highlight.
            m_timer.stop();
            // Only the deepest level loses its highlight; the items that lead to it stay marked
            // and open sub-menus stay open.
            if (!m_levels.empty())
                Select(m_levels.size() - 1, -1);
            return;
        }
        std::size_t depth = static_cast<std::size_t>(d);
        // Back on a sub-menu: its parent item is highlighted again and nothing is pending.
        if (depth > 0) {
            Select(depth - 1, m_levels[depth].parentIndex);
            // This allows a slanting way into a sub-menu: with item 2's sub-menu open, crossing
            // item 3 starts a wait to replace it, but reaching the sub-menu in time highlights
            // item 2 again and cancels the wait.
            if (m_pendingDepth < depth)
                m_timer.stop();
        }
        int index = ItemAt(depth, p);
        const MenuItem* item = ItemOf(depth, index);
        // A separator counts as no item. Resting on it clears the highlight and, after the delay,
        // closes a sub-menu opened from this level.
        if (item && IsSeparator(*item))
            index = -1;
        Select(depth, index);
        bool childOpen = m_levels.size() > depth + 1;
        bool openedByThis = childOpen && m_levels[depth + 1].parentIndex == index;
        bool wantsChild = item && IsPopup(*item) && IsEnabled(*item);
        // Something has to change after the delay in two cases: another item's sub-menu is open
        // and must close, or this item has one that is not open yet.
        if ((childOpen && !openedByThis) || (wantsChild && !openedByThis)) {
            // The wait starts anew only for a new target. Small movements within one item would
            // otherwise put the sub-menu off again and again.
            if (!m_timer.isActive() || m_pendingDepth != depth || m_pendingIndex != index) {
                m_pendingDepth = depth;
                m_pendingIndex = index;
                m_timer.start(kSubMenuDelayMs);
            }
        } else if (m_pendingDepth == depth) {
            // Back on the item whose sub-menu is open, or on a plain item with none open, nothing
            // at this level is left to change.
            m_timer.stop();
        }
    }

    // After the pointer rested on an item: the sub-menus follow it.
    void ApplyHover() {
        std::size_t depth = m_pendingDepth;
        // The keyboard may have moved the highlight, or the level may have closed, since the timer
        // was started; the hover is then out of date and dropped.
        if (depth >= m_levels.size() || m_levels[depth].selected != m_pendingIndex)
            return;
        if (m_levels.size() > depth + 1 && m_levels[depth + 1].parentIndex == m_pendingIndex)
            return;
        CloseLevelsFrom(depth + 1);
        // With -1 the pointer rested on no item: the sub-menu closes and none replaces it.
        if (m_pendingIndex >= 0)
            OpenSubMenu(depth, m_pendingIndex, false);
    }

    void OnPress(POINT p) {
        int d = LevelAt(p);
        if (d < 0) {
            Finish(0);  // a click elsewhere closes the menu and goes no further
            return;
        }
        std::size_t depth = static_cast<std::size_t>(d);
        int index = ItemAt(depth, p);
        const MenuItem* item = ItemOf(depth, index);
        if (!item || IsSeparator(*item))
            return;
        Select(depth, index);
        if (IsPopup(*item)) {
            // A press opens the sub-menu without the delay, so the hover still waiting has nothing
            // more to do. On a plain item a press only highlights; the choice falls on release,
            // which lets the user press, drag and let go.
            m_timer.stop();
            OpenSubMenu(depth, index, false);
        }
    }

    void OnRelease(POINT p) {
        int d = LevelAt(p);
        // A release off the menus is ignored, so the button that opened the menu may come up
        // beside it without closing it.
        if (d < 0)
            return;
        std::size_t depth = static_cast<std::size_t>(d);
        int index = ItemAt(depth, p);
        const MenuItem* item = ItemOf(depth, index);
        // The press has already opened the sub-menu, and its release must not act a second time.
        if (!item || IsPopup(*item))
            return;
        Choose(depth, index);
    }

    // ---- Keyboard ----

    void OnKey(int key, const std::wstring& text) {
        if (m_levels.empty())
            return;
        // Keys go to the deepest open level, wherever the pointer is.
        std::size_t depth = m_levels.size() - 1;
        Level& level = m_levels[depth];
        switch (key) {
            case Qt::Key_Escape:
                if (depth == 0) {
                    Finish(0);
                } else {
                    CloseLevelsFrom(depth);
                }
                return;
            case Qt::Key_Up:
                MoveSelection(depth, -1);
                return;
            case Qt::Key_Down:
                MoveSelection(depth, +1);
                return;
            case Qt::Key_Right:
                // Does nothing when no item is selected or the item has no usable sub-menu, as
                // OpenSubMenu refuses these.
                OpenSubMenu(depth, level.selected, true);
                return;
            case Qt::Key_Left:
                if (depth > 0)
                    CloseLevelsFrom(depth);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Choose(depth, level.selected);
                return;
            default:
                break;
        }
        // Only a single visible character can be a mnemonic; spaces, control characters and keys
        // without text end here.
        if (text.size() != 1 || !std::iswgraph(text[0]))
            return;
        // The item whose mnemonic is the key: chosen when it is the only one, otherwise the next one is highlighted.
        wchar_t ch = static_cast<wchar_t>(std::towlower(text[0]));
        std::vector<int> matches;
        for (std::size_t i = 0; i < level.boxes.size(); ++i) {
            const MenuItem* item = ItemOf(depth, static_cast<int>(i));
            if (item && !IsSeparator(*item) && MnemonicOf(item->text) == ch)
                matches.push_back(static_cast<int>(i));
        }
        if (matches.size() == 1) {
            Select(depth, matches.front());
            Choose(depth, matches.front());
        } else if (!matches.empty()) {
            // The matches are in ascending order, so this finds the first one after the highlight.
            // With matches 1, 4 and 6, a highlight on 4 moves to 6, one on 6 wraps to 1, and no
            // highlight (-1) gives 1.
            auto next = std::upper_bound(matches.begin(), matches.end(), level.selected);
            Select(depth, next == matches.end() ? matches.front() : *next);
        }
    }

    HMENU m_root;
    UINT m_flags;
    HWND m_owner;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;
    // The open levels as a stack: the index is the depth, 0 is the root, and each level above it
    // was opened by an item of the one below. Messages to the owner may lead to changes here, so
    // references and pointers into it should not be relied on across them.
    std::vector<Level> m_levels;
    // Set once and never cleared, so a tracker serves a single run.
    bool m_done = false;
    bool m_closing = false;
    // 0 means that nothing was chosen, so an item with the id 0 cannot be told from a cancelled
    // menu.
    UINT m_result = 0;
    QEventLoop* m_loop = nullptr;
    InputFilter m_filter;
    QPointer<QWidget> m_grabber;
    bool m_grabbedOnScreen = false;
    QTimer m_timer;
    // The item the hover timer waits for. The timer carries no data of its own, so these are set
    // before it starts and compared with the current selection when it fires.
    std::size_t m_pendingDepth = 0;
    int m_pendingIndex = -1;
};

// The watched object does not matter: while a menu is tracked, input aimed at any object of the
// program is the menu's. Without a tracker events pass unchanged.
bool InputFilter::eventFilter(QObject*, QEvent* e) {
    return g_tracker && g_tracker->Filter(e);
}

LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // A click on the menu must not take activation from the owner's window.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            // Without a tracker there is nothing to draw, but the area still has to be validated,
            // or WM_PAINT would keep coming.
            if (g_tracker) {
                g_tracker->Paint(hwnd);
                return 0;
            }
            ::ValidateRect(hwnd, nullptr);
            return 0;
        case WM_DESTROY:
            if (g_tracker)
                g_tracker->WindowDestroyed(hwnd);
            return 0;
        case MN_GETHMENU:
            return reinterpret_cast<LRESULT>(g_tracker ? g_tracker->MenuOf(hwnd) : nullptr);
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void EnsureMenuClass() {
    // The class is registered on first use and stays for the rest of the process, so later menus
    // skip this.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MenuWndProc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    ::RegisterClassExW(&wc);
}

}  // namespace
}  // namespace platform::detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    using namespace platform::detail;
    // A menu needs the GUI thread, a live menu handle and a live owner window, which gets its
    // messages; without one of them nothing is shown and no message is sent.
    if (!platform::IsGuiThread() || !platform::detail::IsMenu(menu) || !FindLive(owner))
        return FALSE;
    // One menu at a time, as the platform allows.
    if (g_tracker)
        return FALSE;
    EnsureMenuClass();
    Tracker tracker(menu, flags, owner);
    // Set before Run, since creating and painting the first window already goes through the window
    // procedure, which looks here.
    g_tracker = &tracker;
    platform::NestedLoopScope nested;
    bool shown = tracker.Run(x, y);
    // Cleared while the tracker still exists and before the command is posted, so the owner may
    // open another menu when it handles that command.
    g_tracker = nullptr;
    UINT id = tracker.Result();
    // With this flag the result is the chosen id, or 0, and no WM_COMMAND follows. Otherwise the
    // result says whether the menu was shown, and the choice arrives as a posted message that the
    // owner handles after this call has returned.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    if (id != 0)
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return shown ? TRUE : FALSE;
}

// Ends the menu without a choice. Its windows are still up on return and close when the tracking
// loop gets control back. The result is TRUE also when no menu is open.
BOOL EndMenu() {
    if (platform::detail::g_tracker)
        platform::detail::g_tracker->Finish(0);
    return TRUE;
}

// Answers only for a menu on the screen now; the item is a position counted from 0, and the window
// argument is not used.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect) {
    if (!rect || !platform::detail::g_tracker)
        return FALSE;
    return platform::detail::g_tracker->ItemScreenRect(menu, item, rect) ? TRUE : FALSE;
}
