/*
 * Builds the program's menus and its keyboard table in code and hands them to the platform layer's
 * registries under resource ids. Three small helpers make the nodes of a menu tree: a command, a
 * separator, or a popup that owns its children. One function nests them into three templates (menu
 * bar, tray menu, collected pop-ups) and then registers the accelerators. Commands and keys meet
 * only through their ids, so the same id in a menu and in the key table leads to the same command.
 */
#include "platform/base/Win32Constants.h"
#include "platform/windows/Resources.h"
#include "res/Resource.h"

namespace res {
namespace {

using Item = platform::MenuItemTemplate;

// MF_STRING is 0, so a plain command is told from the other kinds by the absence of their flags; a
// caller that adds MF_CHECKED gets an item that starts out ticked.
Item Command(UINT id, const wchar_t* text, UINT flags = MF_STRING) { return Item{flags, id, text, {}}; }
// A separator fills a place in its list like a command: in the buddy popup it is index 1, so the
// profile command after it is index 2.
Item Separator() { return Item{MF_SEPARATOR, 0, L"", {}}; }
// The id stays 0, so a popup is reached by its position and not by a command id. The children are
// taken by value and moved into the item, which lets popups nest.
Item Popup(const wchar_t* text, std::vector<Item> children) { return Item{MF_POPUP, 0, text, std::move(children)}; }

}  // namespace

// Has no guard against a second run; RegisterProgramResources calls it behind its own flag.
void RegisterMenusAndAccelerators() {
    // The frame's menu bar, kept hidden.
    platform::RegisterMenuTemplate({IDR_MAINFRAME,
                                    {Popup(L"&File", {Command(ID_APP_EXIT, L"E&xit"),
                                                      Command(ID_TEST_PROFILE_EDITOR, L"Test"),
                                                      Command(ID_TEST_CHAT, L"chattest"),
                                                      Command(ID_TEST_STICKER_SHOP, L"sticker shop"),
                                                      Command(ID_TEST_CLIPBOARD, L"cliptest")}),
                                     Popup(L"&Edit", {Command(ID_EDIT_UNDO, L"&Undo\tCtrl+Z"), Separator(),
                                                      Command(ID_EDIT_CUT, L"Cu&t\tCtrl+X"),
                                                      Command(ID_EDIT_COPY, L"&Copy\tCtrl+C"),
                                                      Command(ID_EDIT_PASTE, L"&Paste\tCtrl+V")}),
                                     Popup(L"&Help", {Command(ID_APP_ABOUT, L"&About Vorbel...")})}});

    // The notification-area menu.
    platform::RegisterMenuTemplate({IDR_TRAY_MENU,
                                    {Popup(L"Tray Popup", {Command(ID_TRAY_OPEN, L"보벨 열기"),
                                                           Command(ID_TRAY_SETTINGS, L"환경설정"),
                                                           Command(ID_TRAY_LOGOUT, L"로그아웃"), Separator(),
                                                           Command(ID_APP_EXIT, L"종료")})}});

    // The pop-ups of the lists, the account strip, the chat window, the photo editor and the clipboard window,
    // always taken by position.
    std::vector<Item> effects;
    // The order matters: an effect's place here decides its command id, so a name put in the
    // middle shifts the ids of all that follow.
    const wchar_t* effectNames[] = {L"Blur",     L"Gaussian blur", L"Sharp",         L"Spread",
                                    L"Black and white", L"Edge detect", L"Glowing edges", L"Histogram equalize",
                                    L"Median filter",   L"Posterize",   L"Solarize",      L"Negative",
                                    L"Grayscale",       L"Sepia",       L"Emboss",        L"Engrave",
                                    L"Cancle"};
    // The bound repeats the number of names and must change with it. Ids run from 32828 (Blur) to
    // 32844 (the last entry); 32846 is already taken by the source popup below, which leaves room
    // for one more.
    for (UINT i = 0; i < 17; ++i)
        effects.push_back(Command(32828 + i, effectNames[i]));
    // Positions count from 0: the buddy popup is 0, Effect is 6 and the clipboard menu 8, so a new
    // popup belongs at the end. The effects list is copied in here and must be full by now. Ids
    // 32801 and 32802 stand in both the account and the chat menu. Key names after a tab are only
    // text; the table below makes keys work.
    platform::RegisterMenuTemplate(
        {IDR_POPUP_MENUS,
         {Popup(L"buddy popup",
                {Command(32780, L"대화 하기(&G)\tCtrl+G"), Separator(), Command(32781, L"프로필 보기"),
                 Command(32783, L"즐겨찾기 설정"), Command(32811, L"즐겨찾기 해제"), Command(32784, L"친구 숨기기"),
                 Command(32785, L"친구 차단하기"), Separator(), Command(32875, L"그룹 추가"),
                 Popup(L"그룹으로 복사", {Command(32877, L"temp")})}),
          Popup(L"group popup", {Command(32787, L"그룹 대화하기(&G)\tCtrl+G"), Separator(),
                                 Command(32876, L"그룹 이름 수정"), Command(32880, L"그룹 삭제")}),
          Popup(L"Account Main menu",
                {Command(32800, L"혼잣말하기"), Separator(), Command(32825, L"스킨 설정"), Command(32801, L"환경 설정"),
                 Command(32802, L"항상 위", MF_STRING | MF_CHECKED),
                 Popup(L"도움말", {Command(32872, L"보벨 홈페이지"), Command(32873, L"보벨 FAQ"),
                                 Command(32874, L"보벨 PC 정보")}),
                 Separator(), Command(32803, L"로그 아웃"), Command(ID_APP_EXIT, L"종료")}),
          Popup(L"Chat menu", {Command(32817, L"친구 초대"), Command(32801, L"환경 설정"),
                               Command(32802, L"항상 위", MF_STRING | MF_CHECKED), Command(32818, L"나가기")}),
          Popup(L"Profile menu", {Command(32815, L"프로필 보기"), Command(32816, L"친구 차단하기")}),
          Popup(L"chatlist popup", {Command(32812, L"대화하기"), Command(32813, L"나가기"), Command(32858, L"전체 나가기")}),
          Popup(L"Effect", effects),
          Popup(L"source select", {Command(32846, L"temp")}),
          Popup(L"Clipboard menu", {Command(32868, L"삭제")})}});

    // The frame's keys; none highlights a menu.
    constexpr BYTE kVirt = FVIRTKEY | FNOINVERT;
    // With FVIRTKEY the letters are virtual key codes and must be capitals: 'C' is the C key,
    // while 'c' (0x63) would be 3 on the number pad.
    platform::RegisterAccelerators({IDR_MAINFRAME,
                                    {{kVirt | FCONTROL, 'C', ID_EDIT_COPY},
                                     {kVirt | FCONTROL, VK_INSERT, ID_EDIT_COPY},
                                     {kVirt | FSHIFT, VK_DELETE, ID_EDIT_CUT},
                                     {kVirt | FCONTROL, 'X', ID_EDIT_CUT},
                                     {kVirt | FCONTROL, 'V', ID_EDIT_PASTE},
                                     {kVirt | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
                                     {kVirt | FALT, VK_BACK, ID_EDIT_UNDO},
                                     {kVirt | FCONTROL, 'Z', ID_EDIT_UNDO},
                                     {kVirt, VK_F6, ID_NEXT_PANE},
                                     {kVirt | FSHIFT, VK_F6, ID_PREV_PANE},
                                     {kVirt | FCONTROL, 'G', ID_BUDDY_CHAT}}});
}

}  // namespace res
