// The main view's fallback pictures: the default picture of a friend whose photo was removed, and the own photo
// from the skin when none can be had.
#include <memory>

#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"

void CVorbelMainView::SetDefaultBuddyPhoto(const CString& key) {
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    if (!store.FindBuddy(key.str()))
        return;
    auto photo =
        std::make_unique<Gdiplus::Bitmap>((theApp.m_strSkinFolder + L"room_list_photo_no_213.png").GetString());
    if (photo->GetLastStatus() != Gdiplus::Ok || photo->GetWidth() == 0)
        return;
    std::unique_ptr<Gdiplus::Bitmap> small(MakeProfilePhoto75(photo.get()));
    store.SetBuddyPhoto(key.str(), photo.release(), false);
    if (small)
        store.SetBuddySecondPhoto(key.str(), small.release(), false);
    m_wndBuddyList.UpdateBuddyPhoto(key);
    m_wndChatList.UpdateRoomPhoto(key.str());
}

void CVorbelMainView::LoadOwnPhotoFallback() {
    auto photo = std::make_unique<Gdiplus::Bitmap>((theApp.m_strSkinFolder + L"accout_thumbnail.png").GetString());
    if (photo->GetLastStatus() != Gdiplus::Ok || photo->GetWidth() == 0)
        return;
    CMyInfo::GetInstance()->SetPhoto(photo.release());
}

void CVorbelMainView::EditOwnProfile(Gdiplus::Bitmap* photo) {
    if (!photo)
        return;
    // The own-profile dialog joins here when it exists; the strip then paints what it changed.
    if (m_wndAccount.GetSafeHwnd())
        m_wndAccount.Invalidate(TRUE);
}

CProfilePhotoCache& CVorbelMainView::Photos() {
    if (!m_pPhotoCache)
        m_pPhotoCache = std::make_unique<CProfilePhotoCache>(*this);
    return *m_pPhotoCache;
}

void CVorbelMainView::OnPhotoUploadFailed() {
    AskUser(this, L"프로필 사진을 올리지 못했습니다.\r\n잠시 후 다시 시도해 주세요.", INFOR_BTN_OK);
}
