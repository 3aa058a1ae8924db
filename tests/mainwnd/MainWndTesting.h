// The main frame under test: private settings and data folders, the install folder's skin and texts, a secret
// store in memory, notices recorded instead of shown in a modal box, and a shell that records what the notification
// area and the taskbar are told. The frame is the application's main window while the fixture lives.
#pragma once

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "core/MachineQueries.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "platform/system/SecretStore.h"
#include "platform/windows/Afx.h"
#include "res/Resource.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"

namespace mainwnd_testing {

// The login notices as the person reads them, written out here rather than taken from the view's own table, so a
// changed or mixed-up text shows.
inline std::wstring LoginNotice(int code, const std::wstring& given = L"") {
    switch (code) {
        case 1:
            return L"서버와 연결에 실패했습니다";
        case 2:
            return L"네트워크 오류로 로그인하지 못했습니다.\r\n네트워트 연결 상태 확인 후\r\n다시 시도해주세요";
        case 4:
            return L"존재하지 않는 사용자 입니다.\r\n아이디 확인 후 다시 시도해주세요.(안내가 계속 노출되면, "
                   L"모바일에서 PC연동을 다시 설정해 주세요.)";
        case 5:
            return L"올바르지 않은 비밀번호입니다.\r\n비밀번호 확인 후 다시 시도해주세요.(안내가 계속 노출되면, "
                   L"모바일에서 PC연동을 다시 설정해 주세요.)";
        case 6:
            return L"서버 응답이 없습니다";
        case 7:
        case 8:
            return L"웹 서버와 연결에 실패했습니다.\r\n(안내가 계속 노출되면, 모바일에서 PC연동을 다시 설정해 주세요.)";
        case 9:
            return L"주소록 서버와 연결에 실패했습니다.\r\n(안내가 계속 노출되면, 모바일에서 PC연동을 다시 설정해 "
                   L"주세요.)";
        case 10:
            return given;
        default:
            return L"";
    }
}

class MemorySecretStore : public platform::SecretStore {
public:
    Result Write(const std::wstring& name, const std::wstring& secret) override {
        secrets[name] = secret;
        return Result::Ok;
    }
    Result Read(const std::wstring& name, std::wstring& secret) override {
        auto it = secrets.find(name);
        if (it == secrets.end()) return Result::NotFound;
        secret = it->second;
        return Result::Ok;
    }
    Result Remove(const std::wstring& name) override {
        secrets.erase(name);
        return Result::Ok;
    }
    std::map<std::wstring, std::wstring> secrets;
};

// What the frame told the notification area and the taskbar, in order.
struct ShellLog {
    std::vector<std::wstring> tooltips;
    std::vector<int> progress;
    int jumpListRefreshes = 0;
    int hides = 0;
    int restores = 0;
    // False stands for a desktop without a tray host: the icon cannot be added.
    bool trayAvailable = true;
};

class RecordingShell : public IFrameShell {
public:
    RecordingShell(CMainFrame& frame, ShellLog& log) : m_frame(frame), m_log(log) {}
    bool CreateTrayIcon(CMainFrame&, HICON) override { return m_log.trayAvailable; }
    void SetTrayTooltip(LPCWSTR text) override { m_log.tooltips.push_back(text); }
    void HideToTray() override {
        ++m_log.hides;
        m_frame.ShowWindow(SW_HIDE);
    }
    void RestoreFromTray() override {
        ++m_log.restores;
        m_frame.ShowWindow(SW_SHOW);
    }
    void HideTrayIcon() override {}
    void ShowTrayIcon() override {}
    void RemoveTrayIcon() override {}
    void RefreshJumpList() override { ++m_log.jumpListRefreshes; }
    void SetTaskbarProgress(int state) override { m_log.progress.push_back(state); }

private:
    CMainFrame& m_frame;
    ShellLog& m_log;
};

// Answers the next skinned box that opens (with the button given) and keeps its text.
struct BoxAnswerer {
    // Each box seen is saved as a grab named after the given name.
    BoxAnswerer(int answer, std::string grabName) : m_answer(answer), m_grabName(std::move(grabName)) {
        m_known = OpenDialogList();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    void Look() {
        for (HWND hwnd : OpenDialogList()) {
            if (std::find(m_known.begin(), m_known.end(), hwnd) != m_known.end()) continue;
            auto* box = dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(hwnd));
            if (!box || !box->IsWindowVisible()) continue;
            texts.push_back(box->m_strText.str());
            testing_support::SaveGrab(testing_support::Grab(hwnd), QString::fromStdString(m_grabName));
            m_known.push_back(hwnd);
            ::PostMessageW(hwnd, WM_COMMAND, m_answer, 0);
        }
    }
    void Rename(std::string grabName) { m_grabName = std::move(grabName); }
    std::vector<std::wstring> texts;

private:
    int m_answer;
    std::string m_grabName;
    std::vector<HWND> m_known;
    QTimer m_timer;
};

inline std::filesystem::path InstallRoot() { return VORBEL_INSTALL_ROOT; }

class FrameFixture {
public:
    explicit FrameFixture(bool createFrame = true) {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        m_savedBin = theApp.m_strBinFolder;
        m_savedMain = theApp.m_pMainWnd;
        theApp.m_strSkinFolder = TempHome::Folder(InstallRoot() / "skin").c_str();
        theApp.m_strBinFolder = TempHome::Folder(InstallRoot() / "Bin").c_str();
        theApp.m_strAppDataFolder = TempHome::Folder(home.Data() / "Quillfen").c_str();
        std::filesystem::create_directories(home.Data() / "Quillfen");
        GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
        GetAppConfig().Clear();
        GetAppConfig().Load(theApp.m_strAppDataFolder + L"config.xml", true, false);
        CResManager::GetInstance()->Load();
        CVorbelLoginView::s_pSecretStore = &secrets;
        CVorbelLoginView::s_pfnHasNetworkAddress = [] { return true; };
        CVorbelLoginView::s_showNotice = [this](const CString& text, CWnd*) {
            notices.push_back(text.str());
            if (onNotice) onNotice();
        };
        CMainFrame::s_shellFactory = [this](CMainFrame& frame) {
            return std::make_unique<RecordingShell>(frame, shell);
        };
        if (createFrame) CreateFrame();
    }
    ~FrameFixture() {
        // The main window's end would end the program: the frame goes as an ordinary window.
        theApp.m_pMainWnd = m_savedMain;
        if (frame && ::IsWindow(frameHandle)) frame->DestroyWindow();
        MSG quit{};
        while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        CMainFrame::s_shellFactory = nullptr;
        CMainFrame::s_nLoginTimeoutMs = LOGIN_TIMER_PERIOD;
        CVorbelLoginView::s_showNotice = nullptr;
        CVorbelLoginView::s_pSecretStore = nullptr;
        CVorbelLoginView::s_pfnHasNetworkAddress = &HasNetworkAddress;
        OpenDialogList().clear();
        GetAppConfig().Unbind();
        GetLangConfig().Clear();
        CMyInfo::GetInstance()->Reset();
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
        theApp.m_strBinFolder = m_savedBin;
        theApp.m_pMainWnd = m_savedMain;
    }

    void CreateFrame() {
        frame = new CMainFrame();  // deletes itself with its window
        ASSERT_TRUE(frame->CreateEx(0, nullptr, L"Vorbel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 300, 500,
                                    nullptr, nullptr));
        frameHandle = frame->m_hWnd;
        theApp.m_pMainWnd = frame;
        testing_support::Pump(50);
    }

    CVorbelLoginView& Login() { return frame->GetLoginView(); }
    CVorbelMainView& Main() { return frame->GetMainView(); }
    // Types into an edit control as a person would: focus, then the text.
    static void Type(CEdit& edit, const CString& text) {
        edit.SetFocus();
        edit.SetWindowText(text);
    }

    TempHome home;
    MemorySecretStore secrets;
    ShellLog shell;
    std::vector<std::wstring> notices;
    std::function<void()> onNotice;
    CMainFrame* frame = nullptr;
    HWND frameHandle = nullptr;

private:
    CString m_savedSkin;
    CString m_savedBin;
    CWnd* m_savedMain = nullptr;
};

}  // namespace mainwnd_testing
