// Ids of the program's own resources and of the framework commands it uses.
#pragma once

#define IDD_ABOUTBOX 100
#define IDR_POPUP_EDIT 119
#define IDR_MAINFRAME 128
#define IDS_EDIT_MENU 306
#define IDD_CHAT_DLG 310
#define IDD_STICKER_SHOP 313
#define IDD_BUDDY_FIND 319
#define IDD_INFOR_DLG 323
// updater: the update dialog, its progress bar and description box.
#define IDD_UPGRADE_DLG 324
#define IDC_UPGRADE_PROGRESS 1023
#define IDC_UPGRADE_DESCRIPTION 1029
#define IDC_DRAG_ITEM 330
#define IDD_IMAGE_SIZE 332
#define IDD_CLIPBOARD_DLG 333
#define IDD_GROUP_NAME_INPUT 334
// photofx
#define IDD_PROFILE_IMG_EDIT 327
#define IDD_PC_INFOR_DLG 337
#define IDC_ABOUT_VERSION 1001
#define IDC_ABOUT_COPYRIGHT 1002
#define IDC_ABOUT_ICON 1003
#define IDC_GROUP_NAME_EDIT 1048
#define IDR_TRAY_MENU 311
#define IDR_POPUP_MENUS 314

// Skin settings and its guidance pop-up.
#define IDD_SKIN_SET 326
#define IDD_SKIN_HELP 338

// Controls of the login view.
#define IDC_LOGIN_ID 1002
#define IDC_LOGIN_PASSWORD 1004
#define IDC_LOGIN_BUTTON 1005
#define IDC_LOGIN_LOADING 1006
#define IDC_LOGIN_EXISTING_NUMBER 1010
#define IDC_LOGIN_OTHER_NUMBER 1011

// The own profile dialog and the webcam photo dialog.
#define IDD_MY_PROFILE 321
#define IDD_CAM_DLG 329
#define IDC_MY_PROFILE_NAME 1012
#define IDC_MY_PROFILE_STATUS 1013
#define IDC_CAM_CLOSE 1032
#define IDC_CAM_CAPTURE 1004

// Commands of the program's menus and accelerators.
#define ID_TEST_PROFILE_EDITOR 32771
#define ID_TRAY_OPEN 32772
#define ID_TEST_CHAT 32773
#define ID_TEST_STICKER_SHOP 32774
#define ID_BUDDY_CHAT 32780
#define ID_TRAY_SETTINGS 32821
#define ID_TRAY_LOGOUT 32823
#define ID_TEST_CLIPBOARD 32856
#define ID_VIEW_CUSTOMIZE 126
#define ID_EDIT_UNDO 0xE12B
#define ID_NEXT_PANE 0xE150
#define ID_PREV_PANE 0xE151

#define AFX_IDS_APP_TITLE 57344
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

namespace res {
// Makes the program's resources known to the platform (once; later calls do nothing).
void RegisterProgramResources();
// The menus 128, 311 and 314 and accelerator table 128 (part of the above).
void RegisterMenusAndAccelerators();
}  // namespace res

// friends
#define IDD_BUDDY_PROFILE 320
#define IDD_BUDDY_INVITE 325

// settings
#define IDD_CONFIG_DLG 315
#define IDD_CONFIG_BASIC 317
#define IDD_CONFIG_BUDDY 318
