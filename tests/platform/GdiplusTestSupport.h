// Helpers shared by the GDI+ tests: encoder lookup, pixel reads and grabs saved for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace gdiplus_test {

inline CLSID EncoderClsid(const wchar_t* mimeType) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(codecs[i].MimeType, mimeType) == 0)
            return codecs[i].Clsid;
    }
    ADD_FAILURE() << "no encoder";
    return GUID_NULL;
}

inline std::wstring OutputPath(const std::string& name) {
    QDir().mkpath(QStringLiteral(VORBEL_TEST_OUTPUT_DIR));
    return (QStringLiteral(VORBEL_TEST_OUTPUT_DIR "/") + QString::fromStdString(name)).toStdWString();
}

// Saves the picture as PNG under the build folder's test-output/.
inline void SaveGrab(Gdiplus::Bitmap& bitmap, const std::string& name) {
    const CLSID png = EncoderClsid(L"image/png");
    EXPECT_EQ(bitmap.Save(OutputPath(name).c_str(), &png), Gdiplus::Ok);
}

inline Gdiplus::ARGB Pixel(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color c;
    EXPECT_EQ(bitmap.GetPixel(x, y, &c), Gdiplus::Ok) << x << "," << y;
    return c.GetValue();
}

inline int Channel(Gdiplus::ARGB argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

// Number of pixels in the rectangle whose colour differs from the given one.
inline int CountDiffering(Gdiplus::Bitmap& bitmap, int x0, int y0, int w, int h, Gdiplus::ARGB background) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            n += Pixel(bitmap, x, y) != background;
    }
    return n;
}

}  // namespace gdiplus_test
