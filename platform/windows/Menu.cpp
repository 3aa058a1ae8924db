/*
 * Implements menus as heap-allocated item lists: an HMENU points at the HMENU__ itself, and a set
 * of live handles decides whether it may be dereferenced. The free functions edit those lists,
 * most of them locating their target through FindItem. CMenu wraps a handle and forwards to them,
 * with two maps tying handles to wrappers: permanent entries made by Attach, and temporary ones
 * made by FromHandle and owned by the map. Destruction runs from the handle down through its
 * sub-menus and also drops the temporary wrapper. Owner-drawn items are routed back to permanent
 * wrappers at the end.
 */
#include "platform/windows/Menu.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/windows/MenuInternal.h"
#include "platform/windows/Resources.h"
#include "platform/windows/Wnd.h"

namespace platform::detail {
namespace {
// Function-local static, so the set is built on first use and is ready even if another static
// initializer creates a menu.
std::set<HMENU>& LiveMenus() {
    static std::set<HMENU> menus;
    return menus;
}
}  // namespace
// Looks the pointer up without dereferencing it, so a null or already destroyed handle is simply
// reported as not a menu.
bool IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) != 0; }
void RegisterMenu(HMENU menu) { LiveMenus().insert(menu); }
void UnregisterMenu(HMENU menu) { LiveMenus().erase(menu); }
}  // namespace platform::detail

namespace {

// Wrappers set by Attach. The map does not own them; Detach, which the destructor reaches too,
// takes the entry out.
std::unordered_map<HMENU, CMenu*>& PermanentMenus() {
    static std::unordered_map<HMENU, CMenu*> map;
    return map;
}

// Wrappers made by FromHandle for menus without a permanent one. The map owns them, so callers
// must not delete the pointers they get.
std::unordered_map<HMENU, std::unique_ptr<CMenu>>& TemporaryMenus() {
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
    return map;
}

// The item at a position or with a command id (searched in sub-menus too, as the platform does).
MenuItem* FindItem(HMENU menu, UINT position, UINT flags, HMENU* owner = nullptr, std::size_t* index = nullptr) {
    // Repeated at every recursion level, so a sub-menu handle that has been destroyed is skipped
    // instead of read.
    if (!platform::detail::IsMenu(menu)) return nullptr;
    // A position counts only within the given menu; sub-menus are searched only for command ids.
    if (flags & MF_BYPOSITION) {
        if (position >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (index) *index = position;
        return &menu->items[position];
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        // An item that opens a sub-menu is not matched by id, so such an item can be reached only
        // by position.
        if (!(item.flags & MF_POPUP) && item.id == position) {
            if (owner) *owner = menu;
            if (index) *index = i;
            return &item;
        }
        // Depth first: a match inside this sub-menu wins over a later item of the outer menu, and
        // owner then names the sub-menu.
        if (item.flags & MF_POPUP) {
            if (MenuItem* found = FindItem(item.subMenu, position, flags, owner, index)) return found;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCWSTR text) {
    MenuItem item;
    // Only the position flag is dropped: the other command bits share their values with item flags (MF_APPEND is
    // MF_OWNERDRAW, MF_REMOVE is MF_DEFAULT, MF_CHANGE is MF_HILITE).
    item.flags = flags & ~MF_BYPOSITION;
    // For a pop-up item the id argument carries the sub-menu handle, and the item's own id stays
    // 0.
    if (flags & MF_POPUP) {
        item.subMenu = reinterpret_cast<HMENU>(id);
    } else {
        item.id = id;
    }
    // The text argument of an owner-drawn item is opaque caller data. It is stored as a number and
    // not read as a string, since it may not point to characters.
    if (flags & MF_OWNERDRAW) {
        item.itemData = reinterpret_cast<ULONG_PTR>(text);
    } else if (!(flags & MF_SEPARATOR) && text) {
        item.text = text;
    }
    return item;
}

// Fills a sub-menu before hanging it on its parent item; from then on, destroying the parent
// destroys the sub-menu too.
void BuildFromTemplate(HMENU menu, const std::vector<platform::MenuItemTemplate>& items) {
    for (const auto& t : items) {
        if (t.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            BuildFromTemplate(sub, t.children);
            AppendMenuW(menu, t.flags, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        } else {
            AppendMenuW(menu, t.flags, t.id, (t.flags & MF_SEPARATOR) ? nullptr : t.text.c_str());
        }
    }
}

}  // namespace

HMENU CreateMenu() {
    auto* menu = new HMENU__();
    // HMENU__ starts out as a pop-up, so only the menu bar has to clear the flag.
    menu->popup = false;
    platform::detail::RegisterMenu(menu);
    return menu;
}

HMENU CreatePopupMenu() {
    auto* menu = new HMENU__();
    platform::detail::RegisterMenu(menu);
    return menu;
}

// Frees the menu and, recursively, the sub-menus its items hold. An unknown or already destroyed
// handle returns FALSE.
BOOL DestroyMenu(HMENU menu) {
    if (!platform::detail::IsMenu(menu)) return FALSE;
    for (auto& item : menu->items) {
        if (item.flags & MF_POPUP) DestroyMenu(item.subMenu);
    }
    // Must come before the temporary wrapper is erased: its destructor calls DestroyMenu for this
    // same handle, and that nested call has to fail the IsMenu check instead of freeing the menu
    // twice.
    platform::detail::UnregisterMenu(menu);
    TemporaryMenus().erase(menu);
    delete menu;
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return platform::detail::IsMenu(menu) ? TRUE : FALSE; }

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    // Templates are found by number only; a name that is a real string pointer gives null.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const platform::MenuTemplate* t = platform::FindMenuTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    if (!t) return nullptr;
    HMENU menu = CreateMenu();
    BuildFromTemplate(menu, t->items);
    return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR item) {
    if (!platform::detail::IsMenu(menu)) return FALSE;
    menu->items.push_back(MakeItem(flags, id, item));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR item) {
    if (!platform::detail::IsMenu(menu)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: position 10 in a menu of three items gives index 3, and
        // so does (UINT)-1.
        std::size_t at = position >= menu->items.size() ? menu->items.size() : position;
        menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, id, item));
        return TRUE;
    }
    HMENU owner = nullptr;
    std::size_t index = 0;
    // An id that is found nowhere appends to the given menu. One found in a sub-menu inserts
    // there, before the match, hence the owner and index outputs.
    if (!FindItem(menu, position, flags, &owner, &index)) return AppendMenuW(menu, flags, id, item);
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, id, item));
    return TRUE;
}

// Replaces the whole item rather than merging: a check mark or grayed state not repeated in flags
// is lost, and a null text leaves the item empty unless it becomes owner-drawn.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR item) {
    MenuItem* found = FindItem(menu, position, flags);
    if (!found) return FALSE;
    HMENU keepSub = found->subMenu;
    // Copied now because the assignment below overwrites the item in place.
    std::wstring keepText = found->text;
    *found = MakeItem(flags, id, item);
    // An item made owner-drawn keeps its text: its owner still reads it (GetMenuString) to draw it.
    if ((flags & MF_OWNERDRAW) && !(flags & MF_SEPARATOR)) found->text = keepText;
    if ((flags & MF_POPUP) == 0 && keepSub && keepSub != found->subMenu) {
        found->subMenu = nullptr;
    }
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!FindItem(menu, position, flags, &owner, &index)) return FALSE;
    // The sub-menu goes with its item, and must be destroyed while the item still holds the
    // handle.
    if (owner->items[index].flags & MF_POPUP) DestroyMenu(owner->items[index].subMenu);
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

// Unlike DeleteMenu, leaves a sub-menu alive. The caller must keep its handle, because the parent
// no longer destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!FindItem(menu, position, flags, &owner, &index)) return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    return platform::detail::IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

// Returns -1 for a bad position or a pop-up item, and 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position) {
    if (!platform::detail::IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size())) {
        return static_cast<UINT>(-1);
    }
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
    if (item.flags & MF_SEPARATOR) return 0;
    return static_cast<UINT>(item.id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = FindItem(menu, id, flags);
    if (!item) return static_cast<UINT>(-1);
    UINT state = item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW |
                                MF_DEFAULT | MF_MENUBREAK | MF_MENUBARBREAK | MF_BITMAP | MF_HILITE);
    if (item->flags & MF_POPUP) {
        // The sub-menu's item count goes in the bits above the low byte: a pop-up item with three
        // entries and no other flags gives 0x310, that is 3 << 8 plus MF_POPUP (0x10).
        state |= static_cast<UINT>(item->subMenu ? item->subMenu->items.size() : 0) << 8;
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR buffer, int max, UINT flags) {
    MenuItem* item = FindItem(menu, id, flags);
    if (!item) {
        if (buffer && max > 0) buffer[0] = 0;
        return 0;
    }
    // Without a buffer the full length is returned, terminator not counted, so a caller can size
    // one first.
    if (!buffer || max <= 0) return static_cast<int>(item->text.size());
    // Leaves room for the terminator: "Open" with max 3 copies "Op" and returns 2.
    int n = std::min(static_cast<int>(item->text.size()), max - 1);
    std::copy_n(item->text.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!platform::detail::IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size())) {
        return nullptr;
    }
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.subMenu : nullptr;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    // The check argument doubles as the lookup flags, so MF_BYPOSITION in it makes id a position.
    MenuItem* item = FindItem(menu, id, check);
    if (!item) return static_cast<DWORD>(-1);
    DWORD old = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// Returns the earlier grayed and disabled bits, so 0 means the item was enabled and -1 that it was
// not found.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    MenuItem* item = FindItem(menu, id, enable);
    if (!item) return -1;
    BOOL old = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    if (!platform::detail::IsMenu(menu)) return FALSE;
    // Cleared before the lookup so that at most one direct item is the default; an item that
    // matches nothing leaves none and returns FALSE.
    for (auto& i : menu->items) i.flags &= ~MF_DEFAULT;
    MenuItem* found = FindItem(menu, item, byPosition ? MF_BYPOSITION : 0);
    if (!found) return FALSE;
    found->flags |= MF_DEFAULT;
    return TRUE;
}

// ---- CMenu ----

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
    auto it = PermanentMenus().find(menu);
    return it == PermanentMenus().end() ? nullptr : it->second;
}

// Prefers the attached wrapper, then an existing temporary one, and otherwise makes one. A
// temporary wrapper lasts until its menu is destroyed or attached, so its pointer should not be
// kept.
CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    if (CMenu* m = FromHandlePermanent(menu)) return m;
    auto& temps = TemporaryMenus();
    auto it = temps.find(menu);
    if (it != temps.end()) return it->second.get();
    auto m = std::make_unique<CMenu>();
    // Set directly rather than by Attach, which would enter the wrapper in the permanent map.
    m->m_hMenu = menu;
    CMenu* raw = m.get();
    temps[menu] = std::move(m);
    return raw;
}

// Takes ownership of the handle: the destructor will destroy the menu. Fails on null or if this
// object already holds a menu.
BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu) return FALSE;
    m_hMenu = menu;
    PermanentMenus()[menu] = this;
    if (auto it = TemporaryMenus().find(menu); it != TemporaryMenus().end()) {
        // The temporary wrapper must let go first, or its destructor would destroy the menu being
        // attached.
        it->second->m_hMenu = nullptr;
        TemporaryMenus().erase(it);
    }
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    if (menu) {
        auto it = PermanentMenus().find(menu);
        // Removes only an entry that points at this object, so a temporary wrapper cannot unhook
        // the permanent one.
        if (it != PermanentMenus().end() && it->second == this) PermanentMenus().erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
// A missing template yields null, which Attach turns into FALSE.
BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuW(nullptr, MAKEINTRESOURCEW(id))); }

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detaching first removes the map entry and clears m_hMenu before the handle dies. On a
    // temporary wrapper the next call deletes this object as well, so no member may be touched
    // after it.
    HMENU menu = Detach();
    return ::DestroyMenu(menu);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR item) { return ::AppendMenuW(m_hMenu, flags, id, item); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR item) {
    return ::InsertMenuW(m_hMenu, position, flags, id, item);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR item) {
    return ::ModifyMenuW(m_hMenu, position, flags, id, item);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
// The -1 for an invalid menu comes out as 4294967295 here.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
UINT CMenu::GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
int CMenu::GetMenuString(UINT id, LPTSTR buffer, int max, UINT flags) const {
    return ::GetMenuStringW(m_hMenu, id, buffer, max, flags);
}
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
    // Asks for the length first, then reads into a buffer one character longer for the terminator.
    // An item that is not found gives 0 and empties text.
    int n = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
    std::wstring buffer(static_cast<std::size_t>(n) + 1, L'\0');
    n = ::GetMenuStringW(m_hMenu, id, buffer.data(), n + 1, flags);
    buffer.resize(static_cast<std::size_t>(n));
    text = CString(buffer);
    return n;
}
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
UINT CMenu::CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
UINT CMenu::EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {
// Finds the menu that holds an owner-drawn item with this id and data, among the menus with a CMenu object.
CMenu* MenuOfItem(UINT id, ULONG_PTR data) {
    for (auto& [handle, menu] : PermanentMenus()) {
        // Destroying a menu by its handle does not touch the permanent map, so an entry may
        // outlive its menu and has to be checked before it is read.
        if (!platform::detail::IsMenu(handle)) continue;
        for (const auto& item : handle->items) {
            // Looks at direct items only; an item in a sub-menu is found only if that sub-menu has
            // a CMenu attached.
            if ((item.flags & MF_OWNERDRAW) && item.id == id && item.itemData == data) return menu;
        }
    }
    return nullptr;
}
}  // namespace

BOOL AfxMeasureMenuItem(LPMEASUREITEMSTRUCT mis) {
    // The measure record names no menu, so the item's id and data have to identify it.
    CMenu* menu = MenuOfItem(mis->itemID, mis->itemData);
    if (!menu) return FALSE;
    menu->MeasureItem(mis);
    return TRUE;
}

BOOL AfxDrawMenuItem(LPDRAWITEMSTRUCT dis) {
    // For menu items hwndItem holds the menu handle. Only a permanent wrapper will do, since a
    // temporary one is a plain CMenu whose DrawItem does nothing.
    CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
    if (!menu) menu = MenuOfItem(dis->itemID, dis->itemData);
    if (!menu) return FALSE;
    menu->DrawItem(dis);
    return TRUE;
}
