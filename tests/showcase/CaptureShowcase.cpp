// A small program that shows the screen capture and the clipboard history for screenshots people look at:
//   capture_showcase <guides|selected|clipboard>
// "guides" freezes a made-up desktop and shows the capture overlay before the first press (guide lines and the
// guidance balloon at the pointer); "selected" shows it with a finished rectangle and its buttons; "clipboard"
// opens a chat window with its clipboard dialog docked, holding texts and a picture.
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <vector>

#include "chat/CaptureWnd.h"
#include "chat/ChatDlg.h"
#include "chat/ClipboardHistory.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/system/Folders.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "ui/ResManager.h"

namespace {

// Something to photograph: coloured panels and a line of text, as another program's windows would be.
class DesktopWnd : public CWnd {
protected:
    // Only painting is handled here; other messages go to the base class. CPaintDC validates the
    // update region, so returning 0 does not bring the same WM_PAINT back.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(46, 84, 128));
        const COLORREF panels[] = {RGB(250, 250, 250), RGB(240, 200, 80), RGB(90, 170, 110), RGB(220, 90, 80)};
        for (int i = 0; i < 4; ++i) {
            // Panels are 220 by 300 with 30 between them, and odd ones sit 120 lower: panel 0
            // starts at 120,140 and panel 1 at 370,260.
            CRect panel(120 + i * 250, 140 + (i % 2) * 120, 120 + i * 250 + 220, 140 + (i % 2) * 120 + 300);
            dc.FillSolidRect(&panel, panels[i]);
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.TextOut(40, 40, L"보벨 화면 캡처 — 끌어서 영역을 고르세요");
        return 0;
    }
};

// Builds a colour gradient in code, so no picture file is needed. The factors keep each channel
// within its byte: x * 4 reaches 252 and y * 5 reaches 235, so nothing spills into the next
// channel. CreateBitmap copies the pixels, which lets the vector go on return.
HBITMAP MakePicture() {
    const int width = 64, height = 48;
    std::vector<std::uint32_t> bits(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = 0xFF000000u | ((x * 4) << 16) | ((y * 5) << 8) | 0xC0;
    return ::CreateBitmap(width, height, 1, 32, bits.data());
}

}  // namespace

int main(int argc, char** argv) {
    // Any word other than clipboard or selected also ends up showing the guides.
    const char* mode = argc > 1 ? argv[1] : "guides";
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    res::RegisterProgramResources();
    CString root = platform::GetInstallRoot().c_str();
    // The folders are set before the language file is loaded, because its path is built from the
    // Bin folder.
    theApp.m_strRootFolder = root;
    theApp.m_strBinFolder = root + L"Bin/";
    theApp.m_strSkinFolder = root + L"skin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Load();
    CMyInfo::GetInstance()->OpenUser(L"showcase");

    DesktopWnd desktop;
    CWnd owner;
    CCaptureWnd capture;
    if (std::strcmp(mode, "clipboard") == 0) {
        CClipboardHistory* history = CClipboardHistory::GetInstance();
        history->AddText(L"내일 회의는 오후 3시, 2층 회의실입니다.");
        history->AddPicture(MakePicture());
        history->AddText(L"서울특별시 중구 세종대로 110\r\n(우) 04524");
        history->AddText(L"https://example.org/notes/2026-12");
        // A blank line, several line breaks and an overlong last line show how an entry too big
        // for its cell is cut.
        history->AddText(L"첫째 줄\n\n둘째 줄\n셋째 줄\n넷째 줄이 길어서 칸을 넘치면 말줄임표로 끝납니다");
        // The room has to be open before the next line looks it up by the same key.
        GetRoomRegistry().OpenRoom(L"showcase-room", L"민지");
        // The window is allocated on the heap because it must outlive this block: the timer below
        // uses it once the loop runs.
        auto* chat = new CChatDlg(GetRoomRegistry().FindRoom(L"showcase-room"), &desktop, L"showcase-room");
        // In this mode the desktop stays a hidden 10 by 10 window that only serves as the chat
        // window's parent.
        desktop.CreateEx(0, AfxRegisterWndClass(0), L"desktop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        chat->Create(IDD_CHAT_DLG, nullptr);
        chat->SetWindowPos(nullptr, 200, 80, 400, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
        QTimer::singleShot(300, [chat] { chat->ToggleClipboardDialog(); });
    } else {
        desktop.CreateEx(0, AfxRegisterWndClass(0), L"desktop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        // The virtual screen spans all monitors, so the made-up desktop gets their combined size.
        const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        desktop.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
        owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        const bool selected = std::strcmp(mode, "selected") == 0;
        // The delay gives the desktop time to be painted before the overlay freezes the screen.
        // The captured windows live in main until the loop has ended.
        QTimer::singleShot(500, [&capture, &owner, selected] {
            capture.Create(&owner);
            if (selected) {
                // Press, move and release make a finished selection from 330,200 to 880,520, which
                // is 550 wide and 320 high.
                capture.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(330, 200));
                capture.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(880, 520));
                capture.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(880, 520));
            } else {
                ::SetCursorPos(520, 330);
                // The move is also sent directly, so the overlay learns the pointer position
                // without waiting for a real mouse event.
                capture.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(520, 330));
            }
        });
    }
    int result = platform::RunMessageLoop();
    // Resources are released while the GUI thread is still set up, in the reverse order of the
    // start.
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return result;
}
