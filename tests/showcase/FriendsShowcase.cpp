// A small program that shows the invite dialog, the friend profile and the friend list for screenshots people look at:
//   friends_showcase invite
//   friends_showcase profile [<file port of a running vorbel-devserver>]
//   friends_showcase list
// "invite" lists a dozen friends with photos, two of them ticked, and a room member left out; "profile" shows
// 이서연's profile, with her large photo fetched from the service's file server when a port is given; "list" shows the
// main window's friend list, styled as there, with friends whose status messages are in scripts that other fonts
// draw (Thai, Tamil, Devanagari, Myanmar, Arabic) or hold emoji.
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <string>

#include "contacts/BuddyInviteDlg.h"
#include "contacts/BuddyProfileDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/BuddyListBuilder.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/GroupDatabase.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "platform/system/Folders.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "ui/ResManager.h"

namespace {

constexpr int kFriend = BUDDY_FLAG_USER | BUDDY_FLAG_PHONE | BUDDY_FLAG_FRIEND;

// A photo of one colour with a lighter head, as the list thumbnails show people.
Gdiplus::Bitmap* Photo(Gdiplus::ARGB color) {
    auto* bitmap = new Gdiplus::Bitmap(75, 75, PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap);
    g.Clear(Gdiplus::Color(color));
    Gdiplus::SolidBrush light(Gdiplus::Color(0xC0FFFFFF));
    g.FillEllipse(&light, 24, 12, 27, 27);
    g.FillEllipse(&light, 12, 44, 51, 50);
    return bitmap;
}

void AddFriend(const wchar_t* key, const wchar_t* name, const wchar_t* status, Gdiplus::ARGB color, int flags) {
    CBuddyMngr::GetInstance().AddBuddy(key, name, status, flags, false);
    CBuddyMngr::GetInstance().FindBuddy(key)->flags = flags;
    if (color)
        CBuddyMngr::GetInstance().SetBuddySecondPhoto(key, Photo(color), false);
}

// The friend list until the program is ended.
int RunFriendList() {
    AddFriend(L"+821060000001", L"강하늘", L"สวัสดีครับ ขอบคุณ", 0xFFE08040, kFriend);
    AddFriend(L"+821060000002", L"고은비", L"நன்றி வணக்கம்", 0xFF8040E0, kFriend);
    AddFriend(L"+821060000004", L"나예린", L"Hello \U0001F600 \U0001F44D\U0001F3FD \U0001F1F0\U0001F1F7", 0xFF4090E0,
              kFriend);
    AddFriend(L"+821060000005", L"도윤호", L"नमस्ते दोस्त", 0xFF5040E0, kFriend);
    AddFriend(L"+821060000006", L"류지안", L"မင်္ဂလာပါ သူငယ်ချင်း", 0xFFE040A0, kFriend);
    AddFriend(L"+821060000007", L"문서아", L"مرحبا بالعالم", 0xFF40B0B0, kFriend);
    AddFriend(L"+821060000008", L"박지우", L"주말엔 등산 வணக்கம் Tamil", 0xFF909090, kFriend);

    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"친구", WS_POPUP | WS_VISIBLE, 200, 60, 300, 640, nullptr, nullptr);
    CBuddyListCtrl list;
    list.CreateList(CRect(0, 0, 300, 640), &host, 1102, true, 1, 0, WS_VISIBLE);
    const Gdiplus::ARGB c0 = 0xFF7D7D7F, c1 = 0xFF504F4F, c2 = 0xFF858585, c3 = 0xFF7A7B7C;
    GroupListStyle style;
    style.pairs[0] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &c0};
    style.pairs[1] = {CResManager::GetGlobalGdipFont(L"gulim.bold.12"), &c1};
    style.pairs[2] = {CResManager::GetGlobalGdipFont(L"gulim.12"), &c2};
    style.pairs[3] = {CResManager::GetGlobalGdipFont(L"gulim.13"), &c3};
    style.pairs[4] = {CResManager::GetGlobalGdipFont(L"gulim.13"), &c3};
    list.SetStyle(style);
    list.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
    list.m_pHeaderBkBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    list.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
    list.m_pSelectedBrush->SetColor(Gdiplus::Color(0xFFF0F2F3));
    list.m_hOwnerWnd = host.m_hWnd;
    CGroupDatabase groups;  // closed: no groups of the user's own
    CConfig groupStates;
    CUserSetting settings;
    BuildBuddyList(list, CBuddyMngr::GetInstance(), groups, groupStates, settings);
    return platform::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "invite";
    const char* port = argc > 2 ? argv[2] : nullptr;
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    res::RegisterProgramResources();
    CString root = platform::GetInstallRoot().c_str();
    theApp.m_strRootFolder = root;
    theApp.m_strBinFolder = root + L"Bin/";
    theApp.m_strSkinFolder = root + L"skin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Load();
    CMyInfo::GetInstance()->OpenUser(L"+821012345678");
    if (std::strcmp(mode, "list") == 0) {
        const int result = RunFriendList();
        CResManager::GetInstance()->Release();
        platform::ShutdownGuiThread();
        return result;
    }

    AddFriend(L"+821023456789", L"이서연", L"회의 중", 0xFFE0709A, kFriend | BUDDY_FLAG_FAVORITE);
    AddFriend(L"+821034567890", L"박지호", L"", 0xFF5A9BD5, kFriend);
    AddFriend(L"+821050000001", L"강하늘", L"주말엔 등산", 0xFF70B070, kFriend);
    AddFriend(L"+821050000002", L"나예린", L"", 0xFFE0A040, kFriend);
    AddFriend(L"+821050000003", L"Bob Kim", L"", 0xFF8A7AD0, kFriend);
    AddFriend(L"+821050000004", L"emma", L"", 0, kFriend);
    AddFriend(L"+821050000005", L"문채원", L"", 0xFF40B0B0, kFriend | BUDDY_FLAG_HIDDEN);
    AddFriend(L"+821050000006", L"송민서", L"", 0xFFB05050, kFriend | BUDDY_FLAG_BLOCKED);
    AddFriend(L"+821050000007", L"이도현", L"아주 긴 이름을 가진 친구는 말줄임표로 끝납니다", 0xFF909090, kFriend);
    AddFriend(L"+821050000008", L"조은서", L"", 0xFFD080C0, kFriend);
    AddFriend(L"+821050000009", L"2반 반장", L"", 0xFF60A0E0, kFriend);
    AddFriend(L"+15551230000", L"Jamie", L"", 0xFFA0C040, kFriend);

    CWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    const std::vector<std::wstring> members = {L"+821034567890"};
    CBuddyInviteDlg invite(&members, &owner);
    CBuddyProfileDlg profile(&owner, L"+821023456789");
    if (std::strcmp(mode, "profile") == 0) {
        profile.Create(CBuddyProfileDlg::IDD, &owner);
        profile.SetWindowPos(nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        if (port)
            profile.RequestLargePhoto("127.0.0.1", port);
    } else {
        invite.Create(CBuddyInviteDlg::IDD, &owner);
        invite.SetWindowPos(nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        invite.SelectedKeys = {L"+821023456789", L"+821050000003"};
        invite.FillInviteList(true);
    }
    int result = platform::RunMessageLoop();
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return result;
}
