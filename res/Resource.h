// Ids of the program's own resources and of the framework commands it uses.
#pragma once

#define IDD_ABOUTBOX 100
#define IDR_POPUP_EDIT 119
#define IDR_MAINFRAME 128
#define IDS_EDIT_MENU 306
#define IDR_TRAY_MENU 311
#define IDD_INFOR_DLG 323
#define IDC_DRAG_ITEM 330
#define IDD_IMAGE_SIZE 332
#define IDD_GROUP_NAME_INPUT 334
#define IDC_ABOUT_VERSION 1001
#define IDC_ABOUT_COPYRIGHT 1002
#define IDC_ABOUT_ICON 1003
#define IDC_GROUP_NAME_EDIT 1048

#define ID_TRAY_OPEN 32772
#define ID_TRAY_SETTINGS 32821
#define ID_TRAY_LOGOUT 32823

#define AFX_IDS_APP_TITLE 57344
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

namespace res {
// Makes the program's resources known to the platform (once; later calls do nothing).
void RegisterProgramResources();
}  // namespace res
