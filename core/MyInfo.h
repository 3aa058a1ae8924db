// CMyInfo: the account that is logged in (or logging in): user id, the per-user data folder named by the id's
// digest, own name and status message, country code, own photo and skin picture. Opens the per-user settings at
// login and saves them at log-out.
#pragma once

#include "platform/base/String.h"

namespace Gdiplus {
class Bitmap;
}

class CMyInfo {
public:
    static CMyInfo* GetInstance();
    CMyInfo(const CMyInfo&) = delete;
    CMyInfo& operator=(const CMyInfo&) = delete;

    // Stores the id and the per-user folder; creates and loads nothing.
    void SetUserId(const CString& userId);
    // Stores the id and the folder, creates the folder and loads its config.xml into the per-user settings.
    void OpenUser(const CString& userId);
    // With null, the per-user folder; with a name, that sub-folder (created when missing), both ending in '/'.
    // Empty while nobody is logged in.
    CString GetUserFolder(LPCWSTR subFolder = nullptr) const;
    void SetName(const CString& name) { m_name = name; }
    void SetStatusMessage(const CString& message) { m_statusMessage = message; }
    // Takes ownership of the photo (null allowed) and deletes the previous one.
    void SetPhoto(Gdiplus::Bitmap* photo);
    // Loads the skin picture from the file (without colour management); an empty path keeps the current one. A file
    // that cannot be read leaves a picture whose status is a failure, which draws nothing.
    void SetSkinImage(const CString& path);
    // Log-out: saves and empties the per-user settings, forgets the account; the country code stays.
    void Reset();

    const CString& GetUserId() const { return m_userId; }
    const CString& GetName() const { return m_name; }
    const CString& GetStatusMessage() const { return m_statusMessage; }
    const CString& GetCountryCode() const { return m_countryCode; }
    Gdiplus::Bitmap* GetPhoto() const { return m_photo; }
    Gdiplus::Bitmap* GetSkinImage() const { return m_skinImage; }

private:
    CMyInfo();
    ~CMyInfo();
    void StoreUser(const CString& userId);

    CString m_userId;
    CString m_userFolder;
    CString m_name;
    CString m_statusMessage;
    CString m_countryCode;
    Gdiplus::Bitmap* m_photo = nullptr;
    Gdiplus::Bitmap* m_skinImage = nullptr;
};
