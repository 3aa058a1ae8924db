// A small program that shows the skinned windows with the default skin, for screenshots people look at:
//   ui_showcase <plain|colour> <msgbox|menu|tray>
// "colour" turns the skin-colour mode on; "msgbox" puts the message box over a skinned dialog, "menu" opens a
// skinned menu over it, "tray" opens the notification-area icon's menu as a right click on the icon does (with the
// dialog as the main window, logged out), standing in for the desktop's tray host.
#include <QApplication>
#include <QTimer>

#include <cstring>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/SystemTray.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "platform/system/Folders.h"
#include "res/Resource.h"
#include "ui/BaseDlg.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

namespace {

constexpr UINT kShowcaseDialog = 9901;

class ShowcaseDlg : public CBaseDlg {
public:
    ShowcaseDlg() : CBaseDlg(kShowcaseDialog, nullptr, TRUE) {
        m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
        m_strTitle = L"친구 찾기";
    }

protected:
    BOOL OnInitDialog() override {
        CBaseDlg::OnInitDialog();
        MoveWindow(80, 60, 360, 300);
        SendMessage(UWM_SKIN_REFRESH);
        return TRUE;
    }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        Gdiplus::Graphics g(dc.GetSafeHdc());
        DrawBackground(&g);
        Gdiplus::FontFamily family(L"dotum");
        Gdiplus::Font font(&family, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 60, 60, 60));
        g.DrawString(L"아이디로 친구를 찾아 추가하세요.", -1, &font, Gdiplus::PointF(20, 20), &ink);
        // From the first client paint on, the frame leaves the client area to the dialog.
        m_skinFrame.m_bPaintClient = FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ShowcaseDlg, CBaseDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void RegisterShowcaseDialog() {
    platform::DialogTemplate t;
    t.id = kShowcaseDialog;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;
    t.cx = 200;
    t.cy = 150;
    t.caption = L"친구 찾기";
    t.fontFace = L"굴림";
    t.fontSize = 9;
    platform::RegisterDialogTemplate(t);
}

}  // namespace

int main(int argc, char** argv) {
    bool colour = argc > 1 && std::strcmp(argv[1], "colour") == 0;
    bool menu = argc > 2 && std::strcmp(argv[2], "menu") == 0;
    bool tray = argc > 2 && std::strcmp(argv[2], "tray") == 0;
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    res::RegisterProgramResources();
    RegisterShowcaseDialog();
    CString root = platform::GetInstallRoot().c_str();
    theApp.m_strRootFolder = root;
    theApp.m_strBinFolder = root + L"Bin/";
    theApp.m_strSkinFolder = root + L"skin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Load();
    if (colour) {
        CSkinMngr::GetInstance()->SetSkinColor(0xFF4A8FC7);
        CSkinMngr::GetInstance()->SetUseSkinColor(true, true);
    }

    auto* dialog = new ShowcaseDlg();
    dialog->Create(kShowcaseDialog, nullptr);
    dialog->ShowWindow(SW_SHOW);
    CSystemTray trayIcon;
    QTimer::singleShot(300, [&] {
        if (tray) {
            platform::SetTrayHostForTesting(true);
            theApp.m_pMainWnd = dialog;
            trayIcon.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME)));
            trayIcon.SetMenuDefaultItem();
            ::SetCursorPos(300, 200);
            trayIcon.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_RBUTTONUP);
        } else if (menu) {
            CSkinMenu skinMenu;
            skinMenu.CreatePopupMenu();
            skinMenu.AppendMenu(MF_STRING, 1, L"대화 하기(&G)\tCtrl+G");
            skinMenu.AppendMenu(MF_STRING, 2, L"프로필 보기");
            skinMenu.AppendMenu(MF_SEPARATOR);
            skinMenu.AppendMenu(MF_STRING | MF_CHECKED, 3, L"항상 위");
            skinMenu.AppendMenu(MF_STRING | MF_GRAYED, 4, L"차단하기");
            skinMenu.AppendMenu(MF_STRING, 5, L"로그아웃");
            skinMenu.ConvertToOwnerDraw();
            skinMenu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 160, 150, dialog);
        } else {
            CInforDlg box(L"대화방을 나가면 대화 내용이 모두 삭제됩니다. 정말 나가시겠습니까?", INFOR_BTN_OKCANCEL,
                          dialog, INFOR_ICON_QUESTION);
            box.DoModal();
        }
    });
    int result = platform::RunMessageLoop();
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return result;
}
