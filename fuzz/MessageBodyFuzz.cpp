// Message bodies of every content letter in the three message lines ("M", "G" and "H"), delivered to an open chat
// window. The first byte chooses the line and the letter; the rest is the body, which may hold any character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"

namespace {

LRESULT CALLBACK Swallow(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(hwnd, message, w, l);
}

struct Engine {
    Engine() {
        handler.SetStores(&buddies, &rooms);
        handler.SetUserId(L"01012345678");
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Swallow;
        wc.lpszClassName = L"VorbelFuzzChat";
        RegisterClassExW(&wc);
        chat = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        rooms.OpenRoom(L"010", L"Ann");
        rooms.AddRoom({{L"Bob", L"011"}}, false, L"room", L"Room");
        rooms.SetChatWindow(L"010", chat);
        rooms.SetChatWindow(L"room", chat);
        handler.SetRoomListLoaded(true);
    }
    CSocketMDataHandler handler;
    CBuddyMngr buddies{&handler};
    CChatRoomMngr rooms{&handler};
    HWND chat = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static Engine* engine = new Engine;
    static const wchar_t kLetters[] = L"3ACFIMQRSTVWx";
    const wchar_t letter = kLetters[data[0] % 13];
    const std::wstring body = Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    static const wchar_t* kHeads[] = {L"M:010:Ann:5:", L"G:room:5_011:Bob:", L"H:room:5:"};
    engine->handler.DispatchLine(kHeads[(data[0] / 13) % 3] + std::wstring(1, letter) + L":" + body);
    return 0;
}
