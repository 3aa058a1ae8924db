#include "stickers/EmoticonMngr.h"

#include "bubbles/VorbelListCtrl.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/system/Files.h"

bool EmoticonCodeLess::operator()(const std::wstring& a, const std::wstring& b) const {
    return a < b;
}

CEmoticonMngr* CEmoticonMngr::GetInstance() {
    static CEmoticonMngr instance;
    return &instance;
}

CEmoticonMngr::~CEmoticonMngr() = default;

int CEmoticonMngr::Load(LPCWSTR path) {
    Clear();
    if (!path || !::PathFileExistsW(path))
        return 0;
    return 1;
}

void CEmoticonMngr::Clear() {
    for (EmoticonTextTable& table : m_texts)
        table.clear();
    for (auto& [index, picture] : m_images) {
        delete picture.bitmap;
        delete picture.image;
    }
    m_images.clear();
    CVorbelListCtrl::ReleaseSharedCaches();
}

Gdiplus::Bitmap* CEmoticonMngr::GetEmoticonBitmap(int) const {
    return nullptr;
}
Gdiplus::Bitmap* CEmoticonMngr::FindEmoticonBitmap(const std::wstring&) const {
    return nullptr;
}
std::wstring CEmoticonMngr::GetEmoticonPath(int) const {
    return {};
}
int CEmoticonMngr::FindEmoticonIndex(const std::wstring&) const {
    return -1;
}
std::wstring CEmoticonMngr::GetEmoticonText(int, int) const {
    return {};
}
bool CEmoticonMngr::ParseDocument(const std::string&, Document&) {
    return false;
}
std::vector<std::wstring> CEmoticonMngr::SplitCodes(const std::wstring&) {
    return {};
}
