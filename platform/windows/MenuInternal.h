// Inside the platform layer only: what an HMENU is.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Win32Types.h"

struct MenuItem {
    UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_OWNERDRAW, MF_DEFAULT ...
    UINT_PTR id = 0;
    std::wstring text;
    HMENU subMenu = nullptr;
    ULONG_PTR itemData = 0;  // owner-drawn items: the data given with the item
};

struct HMENU__ {
    std::vector<MenuItem> items;
    bool popup = true;
};

namespace platform::detail {
bool IsMenu(HMENU menu);
void RegisterMenu(HMENU menu);
void UnregisterMenu(HMENU menu);
}  // namespace platform::detail
