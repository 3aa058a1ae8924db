/*
 * Keeps the skin state in one shared object and mirrors it to the user settings as text. Load
 * reads the settings, fills the recent list and creates the GIF player; the setters change the
 * fields, write settings and stop a running animation that the new skin replaces. SetGifSkin
 * builds on SetSkinImage, which builds on SetSkinColor, so a picture also brings a colour. While a
 * GIF plays, the player calls OnGifFrame, which posts UWM_SKIN_CHANGED to the windows given to
 * Load. Thumbnails are raw pointers owned by the recent list and freed by hand when a record
 * leaves it.
 */
#include "ui/SkinMngr.h"

#include <cwchar>

#include "contacts/ImageThumbnail.h"
#include "core/Config.h"
#include "core/ImageUtils.h"
#include "core/MyInfo.h"
#include "core/PathParts.h"
#include "ui/SkinGIFControl.h"
#include "ui/UiMessages.h"

namespace {

constexpr Gdiplus::ARGB kDefaultSkinColor = 0xFFABABAB;
constexpr UINT kPlayerId = 1000;
constexpr int kThumbnailSize = 70;

// The colour is stored as a signed number: 0xFFABABAB becomes "-5526613", which ColorFromText
// turns back into the same bits.
CString SignedText(Gdiplus::ARGB value) {
    CString text;
    text.Format(L"%d", static_cast<int>(value));
    return text;
}

// A signed decimal reinterpreted as ARGB; text that is no number gives 0.
Gdiplus::ARGB ColorFromText(const CString& text) {
    return static_cast<Gdiplus::ARGB>(static_cast<int>(std::wcstol(text.GetString(), nullptr, 10)));
}

}  // namespace

CSkinMngr* CSkinMngr::GetInstance() {
    static CSkinMngr instance;
    return &instance;
}

// At exit only the list storage and the texts go; the player and thumbnails were released at log-out.
CSkinMngr::~CSkinMngr() = default;

void CSkinMngr::Load(HWND mainView, HWND accountStrip, HWND searchStrip) {
    m_hMainView = mainView;
    m_hAccountStrip = accountStrip;
    m_hSearchStrip = searchStrip;
    CConfig& settings = GetUserConfig();

    const CString colorText = settings.GetValue(L"SkinColor", L"");
    m_skinColor = colorText.IsEmpty() ? kDefaultSkinColor : ColorFromText(colorText);
    m_bUseSkinColor = settings.GetValue(L"UseSkincolor", L"0") == L"1";
    const CString picture = settings.GetValue(L"UseSkinImage", L"");
    if (!picture.IsEmpty()) {
        m_strSkinImagePath = picture;
        m_bUseSkinImage = true;
        CMyInfo::GetInstance()->SetSkinImage(picture);
    } else {
        m_bUseSkinImage = false;
    }
    m_bUseGIFImage = settings.GetValue(L"UseGIFImage", L"0") == L"1";
    // LoadRecentSkins appends without clearing, so the old records and their thumbnails have to go
    // first.
    for (tagRecentSkin& record : m_recentSkins)
        delete record.pThumbnail;
    m_recentSkins.clear();
    LoadRecentSkins();

    // A second login without a log-out in between replaces the player.
    if (m_pGifControl) {
        // Stop comes first, while the window that owns the timer still exists.
        m_pGifControl->Stop();
        if (m_pGifControl->m_hWnd)
            m_pGifControl->DestroyWindow();
        delete m_pGifControl;
    }
    m_pGifControl = new CSkinGIFControl();
    // Set before the animation is started below, so the first tick already finds the callback.
    m_pGifControl->SetFrameCallback(&CSkinMngr::OnGifFrame, this);
    CWnd* mainWnd = AfxGetMainWnd();
    m_pGifControl->Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW, CRect(0, 0, 0, 0), mainWnd, kPlayerId);
    if (m_bUseGIFImage)
        m_pGifControl->Load(m_strSkinImagePath, mainWnd ? mainWnd->m_hWnd : nullptr);
}

void CSkinMngr::Reset() {
    if (m_pGifControl) {
        m_pGifControl->Stop();
        if (m_pGifControl->m_hWnd)
            m_pGifControl->DestroyWindow();
        delete m_pGifControl;
        // StopAnimation and SetGifSkin test this pointer, so after a log-out they skip the player.
        m_pGifControl = nullptr;
    }
    for (tagRecentSkin& record : m_recentSkins)
        delete record.pThumbnail;
    m_recentSkins.clear();
}

void CSkinMngr::StopAnimation() {
    if (m_pGifControl)
        m_pGifControl->Stop();
}

// Picking a colour also ends a GIF skin, in memory and in the settings. The picture path and
// m_bUseSkinImage stay as they are.
void CSkinMngr::SetSkinColor(Gdiplus::ARGB color) {
    m_skinColor = color;
    GetUserConfig().SetValue(L"SkinColor", SignedText(color));
    StopAnimation();
    m_bUseGIFImage = false;
    GetUserConfig().SetValue(L"UseGIFImage", L"0");
}

void CSkinMngr::SetUseSkinColor(bool on, bool doNotSave) {
    m_bUseSkinColor = on;
    // Switching the mode off ends a GIF skin; switching it on again does not bring the animation
    // back.
    if (!on) {
        StopAnimation();
        m_bUseGIFImage = false;
        if (!doNotSave)
            SaveUseGif();
    }
    if (!doNotSave)
        GetUserConfig().SetValue(L"UseSkincolor", on ? L"1" : L"0");
}

void CSkinMngr::SaveUseGif() {
    GetUserConfig().SetValue(L"UseGIFImage", m_bUseGIFImage ? L"1" : L"0");
}

void CSkinMngr::SetSkinImage(const CString& path, bool doNotSave, bool useGivenColor, Gdiplus::ARGB color) {
    StopAnimation();
    m_bUseGIFImage = false;
    GetUserConfig().SetValue(L"UseGIFImage", L"0");
    m_bUseSkinImage = !path.IsEmpty();
    // With an empty path and no given colour the present colour stays, yet the skin-colour mode is
    // switched on below all the same.
    if (useGivenColor) {
        SetSkinColor(color);
    } else if (!path.IsEmpty()) {
        SetSkinColor(GetAverageImageColor(path, m_skinColor));
    }
    m_bUseSkinColor = true;
    if (!doNotSave)
        GetUserConfig().SetValue(L"UseSkincolor", L"1");
    m_strSkinImagePath = path;
    if (!doNotSave)
        GetUserConfig().SetValue(L"UseSkinImage", path);
    CMyInfo::GetInstance()->SetSkinImage(path);
}

void CSkinMngr::SetGifSkin(bool animated, const CString& path, bool doNotSave, bool useGivenColor,
                           Gdiplus::ARGB color) {
    // This has to come first: it stops the player and clears the animated flag, so run later it
    // would end the animation started here.
    SetSkinImage(path, doNotSave, useGivenColor, color);
    if (m_pGifControl) {
        CWnd* mainWnd = AfxGetMainWnd();
        m_pGifControl->Load(path, mainWnd ? mainWnd->m_hWnd : nullptr);
    }
    if (!doNotSave) {
        m_bUseGIFImage = animated;
        SaveUseGif();
    }
}

bool CSkinMngr::CompleteRecord(tagRecentSkin& record) {
    if (record.nKind == SKIN_SAMPLE) {
        const CString name = GetPathFileName(record.strPath);
        if (name.GetLength() <= 3)
            return false;
        // Sample skins are named "skin%d.png": the fifth character is the number's first digit.
        const wchar_t fifth = name.GetLength() > 4 ? name[4] : L'\0';
        // "skin3.png" gives 3. A name of four characters passes the length test but has no fifth
        // one, and gives 0.
        record.nNumber = (fifth >= L'0' && fifth <= L'9') ? fifth - L'0' : 0;
    } else if (record.nKind == SKIN_PICTURE || record.nKind == SKIN_GIF) {
        Gdiplus::Bitmap picture(record.strPath.GetString(), FALSE);
        record.pThumbnail = GetImageThumbnail(&picture, kThumbnailSize, kThumbnailSize);
    }
    // A colour record needs nothing more, as its path already holds the colour text.
    return true;
}

void CSkinMngr::LoadRecentSkins() {
    // The text looks like "1?-5526613|2?skin3.png": "|" divides the records, and the first "?"
    // divides kind and path. Neither character is allowed in a Windows file name, so a name cannot
    // break the split.
    const CString text = GetUserConfig().GetValue(L"RecentSkin", L"");
    const std::wstring all = text.GetString();
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(L'|', start);
        if (end == std::wstring::npos)
            end = all.size();
        const std::wstring item = all.substr(start, end - start);
        // After the last item this is one past the text's length, which ends the loop.
        start = end + 1;
        if (item.empty())
            continue;  // a run of "|" counts as one
        const std::size_t mark = item.find(L'?');
        const std::wstring kindText = item.substr(0, mark);
        if (kindText.empty())
            continue;
        tagRecentSkin record;
        record.nKind = static_cast<int>(std::wcstol(kindText.c_str(), nullptr, 10));
        record.strPath = mark == std::wstring::npos ? CString() : CString(item.substr(mark + 1).c_str());
        if (!CompleteRecord(record))
            continue;
        // The copy in the list takes over the thumbnail pointer; the local record frees nothing
        // when it goes.
        m_recentSkins.push_back(record);
    }
}

bool CSkinMngr::HasRecentSkin(int kind, const CString& path) const {
    for (const tagRecentSkin& record : m_recentSkins) {
        if (record.nKind == kind && record.strPath == path)
            return true;
    }
    return false;
}

void CSkinMngr::AddRecentSkin(int kind, const CString& path) {
    // A skin already in the list keeps its place, and no second thumbnail is made.
    if (HasRecentSkin(kind, path))
        return;
    tagRecentSkin record;
    record.nKind = kind;
    record.strPath = path;
    if (!CompleteRecord(record))
        return;
    m_recentSkins.insert(m_recentSkins.begin(), record);
    if (static_cast<int>(m_recentSkins.size()) > kMaxRecentSkins) {
        // A fifth record pushes out the one at the back. Its thumbnail is freed here because
        // pop_back would drop just the pointer.
        delete m_recentSkins.back().pThumbnail;
        m_recentSkins.pop_back();
    }
    SaveRecentSkins();
}

// Writes the list from front to back, the order in which LoadRecentSkins appends it again.
void CSkinMngr::SaveRecentSkins() {
    CString text;
    for (std::size_t i = 0; i < m_recentSkins.size(); ++i) {
        CString item;
        item.Format(L"%d?%s", m_recentSkins[i].nKind, m_recentSkins[i].strPath.GetString());
        if (i)
            text += L"|";
        text += item;
    }
    GetUserConfig().SetValue(L"RecentSkin", text);
}

void CSkinMngr::OnGifFrame(void* context) {
    auto* self = static_cast<CSkinMngr*>(context);
    if (!self)
        return;
    // Posting returns at once, so the player's timer handler does not wait for the windows to
    // repaint.
    for (HWND hwnd : {self->m_hMainView, self->m_hAccountStrip, self->m_hSearchStrip}) {
        if (hwnd)
            ::PostMessageW(hwnd, UWM_SKIN_CHANGED, 0, 0);
    }
}
