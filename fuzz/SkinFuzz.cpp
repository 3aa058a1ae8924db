// Skin files and the list of recent skins. The first byte chooses what the rest is:
//  even  a skin file (a picture or an animated GIF, any bytes): the skin player loads it and steps through its
//        frames with their delays, the chat's GIF player reads its frames, and the recent-skin list makes its
//        thumbnail;
//  odd   the recent-skin list as the per-user settings hold it ("kind?path|kind?path..."), read back at login.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Config.h"
#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "ui/GifImage.h"
#include "ui/SkinGIFControl.h"
#include "ui/SkinMngr.h"

namespace {

class Owner : public CWnd {
public:
    Owner() {
        CreateEx(0, AfxRegisterWndClass(0), L"skin owner", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr);
    }
};

void PlaySkinFile(const std::wstring& path) {
    static Owner* owner = new Owner;
    {
        CSkinGIFControl player;
        player.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW, CRect(0, 0, 0, 0), owner, 1000);
        if (player.Load(path.c_str(), owner->m_hWnd) == 0) {
            for (int tick = 0; tick < 4; ++tick)
                player.SendMessage(WM_TIMER, 1, 0);
        }
        player.Stop();
        player.DestroyWindow();
    }
    {
        Gdiplus::Image image(path.c_str());
        CGifImage chatPlayer;
        chatPlayer.m_pImage = &image;
        chatPlayer.PrepareFrames();
        for (int tick = 0; tick < 4; ++tick) {
            chatPlayer.ShowCurrentFrame();
            if (chatPlayer.m_nFrameCount)
                chatPlayer.m_nCurrentFrame = (chatPlayer.m_nCurrentFrame + 1) % chatPlayer.m_nFrameCount;
        }
        chatPlayer.m_pImage = nullptr;
    }
    CSkinMngr* skins = CSkinMngr::GetInstance();
    skins->AddRecentSkin(CSkinMngr::SKIN_GIF, path.c_str());
    skins->AddRecentSkin(CSkinMngr::SKIN_PICTURE, path.c_str());
    skins->Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::wstring path = (vorbel_fuzz::Folder() / "skin.gif").wstring();
    vorbel_fuzz::StartGdiplus();
    GetUserConfig().Clear();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        vorbel_fuzz::WriteFile(path, rest);
        PlaySkinFile(path);
    } else {
        // The list names files; those in the private folder exist, others may not. Device and process files are
        // left out: reading them would only measure how long an endless file takes.
        for (const char* endless : {"/dev", "/proc", "/sys"})
            if (rest.find(endless) != std::string::npos)
                return -1;
        vorbel_fuzz::WriteFile(path, "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
        GetUserConfig().SetValue(L"RecentSkin", Utf8ToWide(rest).c_str());
        CSkinMngr* skins = CSkinMngr::GetInstance();
        skins->LoadRecentSkins();
        skins->Reset();
    }
    platform::ProcessPendingMessages();
    return 0;
}
