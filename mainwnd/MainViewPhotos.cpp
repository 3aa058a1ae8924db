// The main view's pictures: the default picture of a friend whose photo was removed, the own photo from the skin
// when none can be had, and the own profile edited in its dialog, with the chosen photo shown at once and taken
// back when its upload fails.
#include <algorithm>
#include <memory>

#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"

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

namespace {

constexpr int kStatusChange = 1;
constexpr int kNameChange = 2;

// Whether a character shows as nothing: white space of any script, control characters, and the zero-width
// characters and Hangul fillers people type to make a name look empty.
bool ShowsAsNothing(wchar_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F))
        return true;
    switch (c) {
        case 0x115F:  // Hangul choseong filler
        case 0x1160:  // Hangul jungseong filler
        case 0x1680:  // Ogham space mark
        case 0x180E:  // Mongolian vowel separator
        case 0x205F:  // medium mathematical space
        case 0x2060:  // word joiner
        case 0x3000:  // ideographic space
        case 0x3164:  // Hangul filler
        case 0xFEFF:  // zero-width no-break space
        case 0xFFA0:  // half-width Hangul filler
            return true;
        default:
            return false;
    }
}

bool IsBlankName(const CString& name) {
    const std::wstring text = name.str();
    return std::all_of(text.begin(), text.end(), ShowsAsNothing);
}

std::unique_ptr<Gdiplus::Bitmap> CopyOf(Gdiplus::Bitmap* photo) {
    if (!photo)
        return nullptr;
    return std::unique_ptr<Gdiplus::Bitmap>(photo->Clone(0, 0, static_cast<INT>(photo->GetWidth()),
                                                         static_cast<INT>(photo->GetHeight()), PixelFormat32bppARGB));
}

}  // namespace

void CVorbelMainView::EditOwnProfile(Gdiplus::Bitmap* photo) {
    if (!photo)
        return;
    CMyInfo* me = CMyInfo::GetInstance();
    const std::wstring ownId = me->GetUserId().str();
    DimScope dim;
    OwnProfileEntry entered;
    if (!Dialogs().EditOwnProfile(this, photo, entered))
        return;
    // A log-out while the dialog was open ended the account it was opened for: what was entered goes nowhere.
    if (me->GetUserId().str() != ownId)
        return;
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    // A name that shows as nothing is no name; any other is kept as entered, blanks and all.
    if (!IsBlankName(entered.name)) {
        me->SetName(entered.name);
        handler.SendProfileUpdate(ownId, kNameChange, entered.name.str());
        GetRoomRegistry().NotifyBuddyChanged(ownId, entered.name.str());
    }
    // The status message goes out on every OK, also when empty or unchanged.
    me->SetStatusMessage(entered.status);
    handler.SendProfileUpdate(ownId, kStatusChange, entered.status.str());
    if (!entered.photoPath.IsEmpty() && ReplaceOwnPhoto(entered.photoPath))
        GetRoomRegistry().NotifyBuddyChanged(ownId, entered.name.str());
    if (m_wndAccount.GetSafeHwnd())
        m_wndAccount.Invalidate(TRUE);
}

bool CVorbelMainView::ReplaceOwnPhoto(const CString& path) {
    auto loaded = std::make_unique<Gdiplus::Bitmap>(path.GetString());
    std::unique_ptr<Gdiplus::Bitmap> shown;
    if (loaded->GetLastStatus() == Gdiplus::Ok && loaded->GetWidth() > 0)
        shown.reset(MakeProfilePhoto145(loaded.get()));
    if (!shown) {
        loaded.reset();
        CProfilePhotoCache::DropEditedPhoto(path.str());
        AskUser(this, L"사진 파일을 열 수 없습니다.\r\n다른 사진을 선택해 주세요.", INFOR_BTN_OK);
        return false;
    }
    CMyInfo* me = CMyInfo::GetInstance();
    // The photo the server holds is kept until the chosen one has arrived there, so a failure can bring it back.
    if (m_pendingPhotos.empty())
        m_pPhotoBeforeEdit = CopyOf(me->GetPhoto());
    m_pendingPhotos.push_back(CopyOf(shown.get()));
    me->SetPhoto(shown.release());
    if (!CSocketMDataHandler::GetInstance().RequestServerInfo(&Photos(), path.str(), me->GetCountryCode().str(), 1)) {
        CProfilePhotoCache::DropEditedPhoto(path.str());
        OnOwnPhotoUploadEnded(false);
    }
    return true;
}

void CVorbelMainView::OnOwnPhotoUploadEnded(bool succeeded) {
    if (!m_pendingPhotos.empty()) {
        std::unique_ptr<Gdiplus::Bitmap> ended = std::move(m_pendingPhotos.front());
        m_pendingPhotos.erase(m_pendingPhotos.begin());
        if (succeeded)
            m_pPhotoBeforeEdit = std::move(ended);
        if (m_pendingPhotos.empty()) {
            if (!succeeded && m_pPhotoBeforeEdit) {
                CMyInfo* me = CMyInfo::GetInstance();
                me->SetPhoto(m_pPhotoBeforeEdit.release());
                GetRoomRegistry().NotifyBuddyChanged(me->GetUserId().str(), me->GetName().str());
                if (m_wndAccount.GetSafeHwnd())
                    m_wndAccount.Invalidate(TRUE);
            }
            m_pPhotoBeforeEdit.reset();
        }
    }
    if (!succeeded)
        AskUser(this, L"프로필 사진을 올리지 못했습니다.\r\n잠시 후 다시 시도해 주세요.", INFOR_BTN_OK);
}

CProfilePhotoCache& CVorbelMainView::Photos() {
    if (!m_pPhotoCache)
        m_pPhotoCache = std::make_unique<CProfilePhotoCache>(*this);
    return *m_pPhotoCache;
}

IMainViewDialogs& CVorbelMainView::Dialogs() {
    if (!m_pDialogs)
        m_pDialogs = s_dialogsFactory ? s_dialogsFactory() : nullptr;
    if (!m_pDialogs)
        m_pDialogs = std::make_unique<CNoMainViewDialogs>();
    return *m_pDialogs;
}
