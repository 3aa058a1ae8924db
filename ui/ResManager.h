// CResManager: the fonts and skin images every window draws with, created once at start-up from fixed tables and
// lent out by text key ("dotum.11", "frame.close.bt") until they are released at exit. Callers never delete what
// they receive.
#pragma once

#include <map>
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

    // Creates every font and image of the tables; images are read from the application's skin folder.
    void Load();
    // Destroys every font and image; the fallback image stays.
    void Release();

private:
    CResManager();

    Gdiplus::Image m_fallbackImage;
    std::map<std::wstring, Gdiplus::Font*> m_gdipFonts;
    std::map<std::wstring, CFont*> m_fonts;
    std::map<std::wstring, Gdiplus::Image*> m_images;
};
