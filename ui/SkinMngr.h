// CSkinMngr: the user's skin: the skin-colour mode, the colour, the picture or animated GIF, and the four most
// recently used skins. Read from the per-user settings after login, written back at each change, cleared at
// log-out. Painters read its fields directly.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinGIFControl;

// One recently used skin.
struct tagRecentSkin {
    int nKind = 0;                         // 1 colour, 2 sample skin, 3 user picture, 4 animated GIF
    CString strPath;                       // kind 1: the colour's "%d" text; otherwise the file
    Gdiplus::Image* pThumbnail = nullptr;  // 70 x 70, kinds 3 and 4 only; owned by the skin state
    int nNumber = 0;                       // kind 2: the sample's number, the fifth character of its file name
};

class CSkinMngr {
public:
    enum { SKIN_COLOR = 1, SKIN_SAMPLE = 2, SKIN_PICTURE = 3, SKIN_GIF = 4 };
    static constexpr int kMaxRecentSkins = 4;

    static CSkinMngr* GetInstance();
    CSkinMngr(const CSkinMngr&) = delete;
    CSkinMngr& operator=(const CSkinMngr&) = delete;

    // After login: reads the settings, creates the player as a child of the main window and starts an animated
    // skin. The three windows are told about each frame of it.
    void Load(HWND mainView, HWND accountStrip, HWND searchStrip);
    // At log-out: destroys the player and empties the recent list; the rest stays.
    void Reset();
    void SetSkinColor(Gdiplus::ARGB color);
    void SetUseSkinColor(bool on, bool doNotSave);
    void SaveUseGif();
    void SetSkinImage(const CString& path, bool doNotSave, bool useGivenColor, Gdiplus::ARGB color);
    // With do-not-save the animation plays as a preview while the animated flag stays as it was.
    void SetGifSkin(bool animated, const CString& path, bool doNotSave, bool useGivenColor, Gdiplus::ARGB color);
    // The picture or animated GIF in use; empty when the skin has none.
    CString GetSkinImagePath() const { return m_bUseSkinImage ? m_strSkinImagePath : CString(); }
    void LoadRecentSkins();
    bool HasRecentSkin(int kind, const CString& path) const;
    void AddRecentSkin(int kind, const CString& path);
    static void OnGifFrame(void* context);

    HWND m_hMainView = nullptr;
    HWND m_hAccountStrip = nullptr;
    HWND m_hSearchStrip = nullptr;
    bool m_bUseGIFImage = false;
    Gdiplus::ARGB m_skinColor = 0xFF000000;
    bool m_bUseSkinColor = false;
    bool m_bUseSkinImage = false;
    CString m_strSkinImagePath;
    std::vector<tagRecentSkin> m_recentSkins;
    CSkinGIFControl* m_pGifControl = nullptr;

private:
    CSkinMngr() = default;
    ~CSkinMngr();
    void StopAnimation();
    // Fills the number or thumbnail of a record; false when a sample skin's file name is too short.
    static bool CompleteRecord(tagRecentSkin& record);
    void SaveRecentSkins();
};
