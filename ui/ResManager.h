// CResManager: the fonts and skin images every window draws with, made from fixed tables and lent out by text key
// ("dotum.11", "frame.close.bt") until they are released at exit. A GDI font is made and a skin image read when its
// key is first asked for, so that start-up makes only what the first window draws with. Callers never delete what
// they receive.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CResManager {
public:
    static CResManager* GetInstance();
    static CFont* GetGlobalFont(LPCWSTR key);
    static Gdiplus::Font* GetGlobalGdipFont(LPCWSTR key);
    static Gdiplus::Image* GetGlobalImage(LPCWSTR key);

    virtual ~CResManager();
    CResManager(const CResManager&) = delete;
    CResManager& operator=(const CResManager&) = delete;

    // A key that is not in the table yields the "dotum.11" font of the same kind (null before Load).
    CFont* GetFont(LPCWSTR key);
    Gdiplus::Font* GetGdipFont(LPCWSTR key);
    // A key that is not in the table yields the fallback image, which holds no picture. The two keys scaled at
    // load time hold null when their file could not be read.
    Gdiplus::Image* GetImage(LPCWSTR key);

    // Creates the GDI+ fonts and makes the GDI fonts and the images available; each of those is made on first use,
    // images from the application's skin folder as it is at the load.
    void Load();
    // Destroys every font and image; the fallback image stays.
    void Release();

private:
    CResManager();

    Gdiplus::Image m_fallbackImage;
    bool m_bLoaded = false;
    CString m_strSkinFolder;
    // GDI fonts and images are made on first use, and a window may ask from any thread.
    std::mutex m_lazyLock;
    std::map<std::wstring, Gdiplus::Font*> m_gdipFonts;
    std::map<std::wstring, CFont*> m_fonts;
    std::map<std::wstring, Gdiplus::Image*> m_images;
};
