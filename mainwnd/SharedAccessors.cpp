/*
 * These helpers keep no state: the folder text is a pointer into the application object, and
 * EraseMapSubtree empties the whole map.
 */
#include "mainwnd/SharedAccessors.h"

#include "core/VorbelApp.h"
#include "mainwnd/ChatListCtrl.h"

const wchar_t* GetStickerDownloadFolder() {
    return theApp.m_strUserStickerFolder.GetString();
}

CString ConcatCString(const CString& first, const CString& second) {
    CString joined(first);
    joined += second;
    return joined;
}

void EraseMapSubtree(std::map<std::wstring, tagRoomState, Utf16Less>& states) {
    states.clear();
}
