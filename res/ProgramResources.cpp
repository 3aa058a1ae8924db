#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/windows/ComboBox.h"
#include "platform/windows/ListCtrl.h"
#include "platform/windows/Resources.h"
#include "platform/base/Win32Constants.h"
#include "res/Resource.h"

namespace res {
namespace {

// The program icon: a rounded square in the accent colour holding a white speech bubble.
platform::ImageResource ProgramIcon(UINT id, int size) {
    platform::ImageResource icon;
    icon.id = id;
    icon.width = icon.height = size;
    icon.argb.assign(static_cast<std::size_t>(size) * size, 0);
    const double r = size * 0.22;
    auto inRoundedSquare = [&](double x, double y) {
        double cx = std::clamp(x, r, size - r);
        double cy = std::clamp(y, r, size - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    const double bx = size * 0.5, by = size * 0.46, brx = size * 0.30, bry = size * 0.22;
    auto inBubble = [&](double x, double y) {
        double dx = (x - bx) / brx, dy = (y - by) / bry;
        if (dx * dx + dy * dy <= 1.0) return true;
        // The tail of the bubble, down and to the left.
        double tx = x - size * 0.32, ty = y - size * 0.60;
        return tx >= 0 && ty >= 0 && tx <= size * 0.10 && ty <= size * 0.14 && tx * 1.4 >= ty * 1.0 - size * 0.01;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double px = x + 0.5, py = y + 0.5;
            std::uint32_t& out = icon.argb[static_cast<std::size_t>(y) * size + x];
            if (!inRoundedSquare(px, py)) continue;
            out = inBubble(px, py) ? 0xFFFFFFFFu : 0xFF2C8BBFu;
        }
    }
    return icon;
}

// The cursor shown while a list item is dragged: an arrow with a small card below it.
platform::ImageResource DragItemCursor(UINT id) {
    constexpr int kSize = 32;
    platform::ImageResource cursor;
    cursor.id = id;
    cursor.width = cursor.height = kSize;
    cursor.argb.assign(static_cast<std::size_t>(kSize) * kSize, 0);
    auto at = [&](int x, int y) -> std::uint32_t& { return cursor.argb[static_cast<std::size_t>(y) * kSize + x]; };
    // The arrow: a black-edged white triangle from the hot spot.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x <= y / 2 + 1 && x < 12; ++x)
            at(x, y) = (x == 0 || x == y / 2 + 1 || y == 15) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    // The card.
    for (int y = 18; y < 30; ++y) {
        for (int x = 10; x < 28; ++x) {
            bool edge = y == 18 || y == 29 || x == 10 || x == 27;
            at(x, y) = edge ? 0xFF2C8BBFu : 0xC0FFFFFFu;
        }
    }
    return cursor;
}

}  // namespace

void RegisterProgramResources() {
    static bool done = false;
    if (done) return;
    done = true;

    platform::RegisterString(IDR_MAINFRAME, L"Vorbel");
    platform::RegisterString(AFX_IDS_APP_TITLE, L"Vorbel");
    platform::RegisterString(IDS_EDIT_MENU, L"Edit");

    platform::MenuTemplate edit;
    edit.id = IDR_POPUP_EDIT;
    edit.items = {{MF_POPUP, 0, L"Edit",
                   {{MF_STRING, ID_EDIT_CUT, L"잘라내기(&T)\tCtrl+X", {}},
                    {MF_STRING, ID_EDIT_COPY, L"복사(&C)\tCtrl+C", {}},
                    {MF_STRING, ID_EDIT_PASTE, L"붙여넣기(&P)\tCtrl+V", {}}}}};
    platform::RegisterMenuTemplate(edit);

    platform::DialogTemplate about;
    about.id = IDD_ABOUTBOX;
    about.style = DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    about.x = 0;
    about.y = 0;
    about.cx = 170;
    about.cy = 62;
    about.caption = L"About Vorbel";
    about.fontFace = L"MS Shell Dlg";
    about.fontSize = 8;
    about.items = {
        {L"Static", L"", IDC_ABOUT_ICON, SS_ICON | WS_VISIBLE, 0, 14, 14, 21, 20},
        {L"Static", L"Vorbel, Version 1.0", IDC_ABOUT_VERSION, SS_NOPREFIX | WS_VISIBLE, 0, 42, 14, 114, 8},
        {L"Static", L"Copyright (C) 2026", IDC_ABOUT_COPYRIGHT, WS_VISIBLE, 0, 42, 26, 114, 8},
        {L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 113, 41, 50, 14},
    };
    platform::RegisterDialogTemplate(about);

    // The skinned message box. It shrinks itself far below this size, so the two buttons lie outside it: they are
    // never seen and only stay its default and cancel buttons for Enter and Escape.
    platform::DialogTemplate infor;
    infor.id = IDD_INFOR_DLG;
    infor.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    infor.cx = 309;
    infor.cy = 177;
    infor.caption = L"Dialog";
    infor.fontFace = L"MS Shell Dlg";
    infor.fontSize = 8;
    infor.items = {
        {L"Button", L"확인", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 198, 156, 50, 14},
        {L"Button", L"취소", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 252, 156, 50, 14},
    };
    platform::RegisterDialogTemplate(infor);

    // The sticker shop; the code lays out both controls again in pixels.
    platform::DialogTemplate shop;
    shop.id = IDD_STICKER_SHOP;
    shop.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    shop.cx = 325;
    shop.cy = 223;
    shop.caption = L"Dialog";
    shop.fontFace = L"MS Shell Dlg";
    shop.fontSize = 8;
    shop.items = {
        {L"SysListView32", L"", 1001, LVS_REPORT | LVS_ALIGNLEFT | LVS_NOCOLUMNHEADER | WS_VISIBLE | WS_TABSTOP, 0, 0, 0,
         144, 223},
        {L"Button", L"Download", 1002, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 209, 196, 50, 14},
    };
    platform::RegisterDialogTemplate(shop);

    platform::RegisterIcon(ProgramIcon(IDR_MAINFRAME, 32));
    RegisterMenusAndAccelerators();
    platform::RegisterCursor(DragItemCursor(IDC_DRAG_ITEM));

    // The picture placement frame: it sizes and paints itself.
    platform::DialogTemplate imageSize;
    imageSize.id = IDD_IMAGE_SIZE;
    imageSize.style = DS_SETFONT | WS_POPUP;
    imageSize.exStyle = WS_EX_TOPMOST;
    imageSize.cx = 320;
    imageSize.cy = 200;
    imageSize.fontFace = L"MS Shell Dlg";
    imageSize.fontSize = 8;
    platform::RegisterDialogTemplate(imageSize);

    platform::DialogTemplate groupName;
    groupName.id = IDD_GROUP_NAME_INPUT;
    groupName.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    groupName.cx = 151;
    groupName.cy = 46;
    groupName.caption = L"그룹 편집";
    groupName.fontFace = L"MS Shell Dlg";
    groupName.fontSize = 9;
    groupName.items = {
        {L"Edit", L"", IDC_GROUP_NAME_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 137, 14},
        {L"Button", L"확인", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 21, 25, 50, 14},
        {L"Button", L"취소", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 78, 25, 50, 14},
    };
    platform::RegisterDialogTemplate(groupName);

    // The chat window: made hidden, placed and shown by the main view, sized by the chat-window rectangle; the
    // skinned frame removes the system menu and paints caption and borders.
    platform::DialogTemplate chat;
    chat.id = IDD_CHAT_DLG;
    chat.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                 WS_MAXIMIZEBOX;
    chat.cx = 77;
    chat.cy = 20;
    chat.caption = L"Dialog";
    chat.fontFace = L"MS Shell Dlg";
    chat.fontSize = 8;
    platform::RegisterDialogTemplate(chat);

    // The chat window's clipboard history, docked to its right edge.
    platform::DialogTemplate clipboard;
    clipboard.id = IDD_CLIPBOARD_DLG;
    clipboard.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    clipboard.cx = 100;
    clipboard.cy = 200;
    clipboard.fontFace = L"MS Shell Dlg";
    clipboard.fontSize = 8;
    platform::RegisterDialogTemplate(clipboard);

    // Skin settings: everything in it is drawn or created in code, and it sizes itself.
    platform::DialogTemplate skinSet;
    skinSet.id = IDD_SKIN_SET;
    skinSet.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    skinSet.cx = 220;
    skinSet.cy = 228;
    skinSet.fontFace = L"MS Shell Dlg";
    skinSet.fontSize = 8;
    platform::RegisterDialogTemplate(skinSet);

    // The skin settings' guidance pop-up, beside the dialog; it paints itself.
    platform::DialogTemplate skinHelp;
    skinHelp.id = IDD_SKIN_HELP;
    skinHelp.style = DS_SETFONT | WS_POPUP | WS_SYSMENU;
    skinHelp.cx = 207;
    skinHelp.cy = 228;
    skinHelp.fontFace = L"MS Shell Dlg";
    skinHelp.fontSize = 8;
    platform::RegisterDialogTemplate(skinHelp);
    // pcinfo: the program information window, without caption and controls; it sizes and paints itself.
    platform::DialogTemplate pcInfor;
    pcInfor.id = IDD_PC_INFOR_DLG;
    pcInfor.style = DS_SETFONT | WS_POPUP;
    pcInfor.cx = 172;
    pcInfor.cy = 153;
    pcInfor.fontFace = L"MS Shell Dlg";
    pcInfor.fontSize = 8;
    platform::RegisterDialogTemplate(pcInfor);

    // updater: the update dialog; it places its controls again in pixels.
    platform::DialogTemplate upgrade;
    upgrade.id = IDD_UPGRADE_DLG;
    upgrade.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    upgrade.cx = 197;
    upgrade.cy = 146;
    upgrade.caption = L"Dialog";
    upgrade.fontFace = L"MS Shell Dlg";
    upgrade.fontSize = 8;
    upgrade.items = {
        {L"msctls_progress32", L"", IDC_UPGRADE_PROGRESS, WS_VISIBLE, 0, 21, 39, 153, 15},
        {L"Edit", L"", IDC_UPGRADE_DESCRIPTION,
         ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 84, 187,
         55},
    };
    platform::RegisterDialogTemplate(upgrade);

    // friends: the invite dialog and the friend profile; both fix their size and lay out their controls in pixels.
    for (const auto& [id, cx, cy] : {std::tuple{IDD_BUDDY_INVITE, 173, 224}, std::tuple{IDD_BUDDY_PROFILE, 176, 216}}) {
        platform::DialogTemplate dialog;
        dialog.id = id;
        dialog.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        dialog.cx = cx;
        dialog.cy = cy;
        dialog.caption = L"Dialog";
        dialog.fontFace = L"MS Shell Dlg";
        dialog.fontSize = 8;
        platform::RegisterDialogTemplate(dialog);
    }
    // The find-friend dialog: its fixed size comes from the dialog, its controls from its own layout.
    platform::DialogTemplate buddyFind;
    buddyFind.id = IDD_BUDDY_FIND;
    buddyFind.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    buddyFind.cx = 176;
    buddyFind.cy = 200;
    buddyFind.caption = L"Dialog";
    buddyFind.fontFace = L"MS Shell Dlg";
    buddyFind.fontSize = 8;
    platform::RegisterDialogTemplate(buddyFind);

    // settings: the settings dialog and its two pages. The dialog sizes itself and places its pages and buttons in
    // pixels; the pages' controls are given here in pixels of the page and turned into dialog units.
    {
        auto item = [](LPCWSTR className, LPCWSTR text, UINT id, DWORD style, int x, int y, int w, int h) {
            // Dialog units of the templates' font: 4 across make 6 pixels, 8 down make 13.
            return platform::DialogItemTemplate{className,
                                                text,
                                                id,
                                                static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE),
                                                0,
                                                static_cast<short>(std::lround(x * 4 / 6.0)),
                                                static_cast<short>(std::lround(y * 8 / 13.0)),
                                                static_cast<short>(std::lround(w * 4 / 6.0)),
                                                static_cast<short>(std::lround(h * 8 / 13.0))};
        };
        platform::DialogTemplate config;
        config.id = IDD_CONFIG_DLG;
        config.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        config.cx = 267;
        config.cy = 277;
        config.caption = L"환경설정";
        config.fontFace = L"MS Shell Dlg";
        config.fontSize = 8;
        config.items = {
            item(L"Button", L"확인", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 227, 422, 73, 23),
            item(L"Button", L"취소", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 312, 422, 73, 23),
        };
        platform::RegisterDialogTemplate(config);

        const DWORD label = SS_LEFT | SS_NOPREFIX;
        const DWORD box = BS_AUTOCHECKBOX | WS_TABSTOP;
        platform::DialogTemplate basic;
        basic.id = IDD_CONFIG_BASIC;
        basic.style = DS_SETFONT | DS_FIXEDSYS | DS_CONTROL | WS_CHILD;
        basic.cx = 253;
        basic.cy = 213;
        basic.fontFace = L"MS Shell Dlg";
        basic.fontSize = 8;
        basic.items = {
            item(L"Static", L"계정", 1017, label, 15, 8, 30, 16),
            item(L"Static", L"로그인", 1034, label, 15, 78, 42, 16),
            item(L"Button", L"", 1007, box, 30, 100, 16, 16),
            item(L"Static", L"윈도우 실행 시 자동 실행하기", 1050, label, 50, 101, 240, 16),
            item(L"Static", L"알림", 1035, label, 15, 130, 30, 16),
            item(L"Button", L"", 1033, box, 30, 155, 16, 16),
            item(L"Static", L"알림 사용하기", 1048, label, 50, 156, 150, 16),
            item(L"Button", L"", 1036, box, 30, 185, 16, 16),
            item(L"Static", L"소리 사용하기", 1049, label, 50, 186, 85, 16),
            item(L"ComboBox", L"", 1037, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 140, 183, 110, 200),
            item(L"Static", L"다운로드", 1016, label, 15, 222, 56, 16),
            item(L"Static", L"다운로드 위치:", 1045, label, 30, 251, 84, 16),
            item(L"Edit", L"", 1029, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, 114, 247, 198, 21),
            item(L"Static", L"글꼴", 1019, label, 15, 284, 30, 16),
            item(L"Static", L"폰트 정보:", 1046, label, 30, 313, 62, 16),
            item(L"Edit", L"", 1040, ES_CENTER | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, 92, 309, 100,
                 21),
        };
        platform::RegisterDialogTemplate(basic);

        platform::DialogTemplate buddy;
        buddy.id = IDD_CONFIG_BUDDY;
        buddy.style = DS_SETFONT | DS_FIXEDSYS | DS_CONTROL | WS_CHILD;
        buddy.cx = 253;
        buddy.cy = 213;
        buddy.fontFace = L"MS Shell Dlg";
        buddy.fontSize = 8;
        buddy.items = {
            item(L"Static", L"숨김 친구 관리", 1017, label, 15, 9, 96, 16),
            item(L"Static", L"차단 친구 관리", 1008, label, 195, 9, 96, 16),
        };
        platform::RegisterDialogTemplate(buddy);
    }
    // photofx: the profile photo editor; its code places the controls in pixels and fixes its size.
    platform::DialogTemplate photoEditor;
    photoEditor.id = IDD_PROFILE_IMG_EDIT;
    photoEditor.style = DS_SETFONT | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    photoEditor.cx = 480;
    photoEditor.cy = 435;
    photoEditor.caption = L"사진 편집";
    photoEditor.fontFace = L"MS Shell Dlg";
    photoEditor.fontSize = 8;
    photoEditor.items = {
        {L"Button", L"파일 선택", 1027, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 72, 60, 16},
        {L"Button", L"사진찍기", 1024, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 94, 60, 16},
        {L"Button", L"사진 찍기", 1028, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 94, 60, 16},
        {L"Button", L"저장", 1025, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 117, 60, 16},
        {L"Button", L"효과", 1026, BS_PUSHBUTTON | WS_TABSTOP, 0, 7, 117, 60, 16},
        {L"Button", L"초기화", 1009, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 283, 60, 16},
    };
    platform::RegisterDialogTemplate(photoEditor);

    // The own profile dialog: its edits are placed by the dialog, its buttons made by it.
    platform::DialogTemplate myProfile;
    myProfile.id = IDD_MY_PROFILE;
    myProfile.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    myProfile.cx = 173;
    myProfile.cy = 87;
    myProfile.fontFace = L"MS Shell Dlg";
    myProfile.fontSize = 9;
    myProfile.items = {
        {L"Edit", L"", IDC_MY_PROFILE_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 60, 7, 100, 14},
        {L"Edit", L"", IDC_MY_PROFILE_STATUS, ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0,
         60, 25, 100, 30},
    };
    platform::RegisterDialogTemplate(myProfile);

    // The webcam photo dialog: the dialog moves its two buttons under the picture.
    platform::DialogTemplate cam;
    cam.id = IDD_CAM_DLG;
    cam.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    cam.cx = 400;
    cam.cy = 340;
    cam.fontFace = L"MS Shell Dlg";
    cam.fontSize = 9;
    cam.items = {
        {L"Button", L"", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 310, 50, 14},
        {L"Button", L"", IDC_CAM_CLOSE, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 200, 310, 50, 14},
    };
    platform::RegisterDialogTemplate(cam);
}

}  // namespace res
