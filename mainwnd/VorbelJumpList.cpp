/*
 * Builds the jump list over the life of one object: AddTasks starts it, the room calls extend it
 * and the destructor commits it. AddTasks must come first, because it sets the program path that
 * the room links point to and resets the room count.
 */
#include "mainwnd/VorbelJumpList.h"

#include "platform/system/Folders.h"
#include "ui/GroupListEntry.h"

namespace {
constexpr wchar_t kRecentCategory[] = L"최근대화";
}  // namespace

CVorbelJumpList::CVorbelJumpList() : CJumpList(TRUE) {
    ::CoInitialize(nullptr);
}

// The commit comes before COM is released for the thread.
CVorbelJumpList::~CVorbelJumpList() {
    CommitList();
    ::CoUninitialize();
}

BOOL CVorbelJumpList::AddTasks(BOOL loggedIn) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    m_strExePath = path;
    m_nRecentRooms = 0;
    if (!InitializeList())
        return FALSE;
    if (loggedIn)
        AddTask(m_strExePath, L"/LOGOUT", L"로그아웃", m_strExePath, 0);
    AddTask(m_strExePath, L"/QUIT", L"Vorbel 종료", m_strExePath, 0);
    return TRUE;
}

BOOL CVorbelJumpList::AddRecentRoom(LPCTSTR arguments, LPCTSTR title, LPCTSTR iconPath) {
    if (!title)
        return FALSE;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))) ||
        !link)
        return FALSE;
    link->SetPath(m_strExePath);
    link->SetArguments(arguments ? arguments : L"");
    link->SetIconLocation(iconPath ? iconPath : L"", 0);
    IPropertyStore* store = nullptr;
    // The jump list shows the link's title property, so a link whose title cannot be stored is
    // dropped instead of added nameless.
    if (SUCCEEDED(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store))) && store) {
        PROPVARIANT value;
        bool stored = SUCCEEDED(::InitPropVariantFromString(title, &value)) &&
                      SUCCEEDED(store->SetValue(PKEY_Title, value)) && SUCCEEDED(store->Commit());
        ::PropVariantClear(&value);
        store->Release();
        if (!stored) {
            link->Release();
            return FALSE;
        }
    }
    const BOOL added = AddDestination(kRecentCategory, link);
    link->Release();
    if (!added)
        return FALSE;
    ++m_nRecentRooms;
    // The tenth room is added and still returns FALSE, since 10 < 10 fails; the caller's loop
    // stops there.
    return m_nRecentRooms < kMaxRecentRooms;
}

void CVorbelJumpList::AddRecentRooms(const std::vector<GroupListEntry*>& items, LPCTSTR iconPath) {
    for (GroupListEntry* item : items) {
        // Skipped rooms do not use up one of the ten places.
        if (!item || item->strText.IsEmpty() || !IsListableRoomId(item->strKey))
            continue;
        if (!AddRecentRoom(L"/ROOM:" + item->strKey, item->strText, iconPath))
            break;
    }
}

bool CVorbelJumpList::IsListableRoomId(const CString& roomId) {
    if (roomId.IsEmpty())
        return false;
    // "+82_3" passes, while "a b" fails at the blank.
    for (int i = 0; i < roomId.GetLength(); ++i) {
        const wchar_t c = roomId[i];
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
                        c == L'-' || c == L'.' || c == L'+';
        if (!ok)
            return false;
    }
    return true;
}
