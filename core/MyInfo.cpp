#include "core/MyInfo.h"

#include "core/Config.h"
#include "core/Digests.h"
#include "platform/system/Folders.h"
#include "platform/gdiplus/Gdiplus.h"

CMyInfo* CMyInfo::GetInstance() {
    static CMyInfo instance;
    return &instance;
}

CMyInfo::CMyInfo() : m_countryCode(L"KR") {}

// At exit the texts go with the object; the pictures are left to the process end, as GDI+ may already be down.
CMyInfo::~CMyInfo() = default;

void CMyInfo::StoreUser(const CString& userId) {
    m_userId = userId;
    // The folder is named by the id's digest: the same id always finds its folder, and the name tells nothing of it.
    m_userFolder = CString(platform::GetAppDataFolder()) + CString(Md5HexWide(userId.str())) + L"/";
}

void CMyInfo::SetUserId(const CString& userId) {
    StoreUser(userId);
}

void CMyInfo::OpenUser(const CString& userId) {
    StoreUser(userId);
    platform::CreateFolderTree(m_userFolder.str());
    // The account's settings come from its own file alone, never from what an earlier account left in memory.
    GetUserConfig().Unbind();
    GetUserConfig().Load((m_userFolder + L"config.xml").GetString(), true, false);
}

CString CMyInfo::GetUserFolder(LPCWSTR subFolder) const {
    if (!subFolder)
        return m_userFolder;
    // Logged out there is no user folder: a bare sub-folder name would land in the current directory.
    if (m_userFolder.IsEmpty())
        return CString();
    CString folder = m_userFolder + subFolder + L"/";
    platform::CreateFolderTree(folder.str());
    return folder;
}

void CMyInfo::SetPhoto(Gdiplus::Bitmap* photo) {
    if (photo == m_photo)
        return;
    delete m_photo;
    m_photo = photo;
}

void CMyInfo::SetSkinImage(const CString& path) {
    if (path.IsEmpty())
        return;
    delete m_skinImage;
    m_skinImage = new Gdiplus::Bitmap(path.GetString(), FALSE);
}

void CMyInfo::Reset() {
    CConfig& user = GetUserConfig();
    if (user.HasPath())
        user.Save();
    user.Unbind();
    m_userId.Empty();
    m_userFolder.Empty();
    m_name.Empty();
    m_statusMessage.Empty();
    delete m_photo;
    delete m_skinImage;
    m_photo = nullptr;
    m_skinImage = nullptr;
}
