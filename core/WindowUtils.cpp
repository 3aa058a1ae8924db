#include "core/WindowUtils.h"

std::vector<HWND>& OpenDialogList() {
    static std::vector<HWND> list;
    return list;
}
