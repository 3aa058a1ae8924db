// Picture files as they arrive (received pictures, profile photos, skins): the type told from the first bytes, the
// decoding by content (PNG, JPEG, GIF, BMP), the frames and frame delays of animated GIFs (read from the GIF's own
// blocks), thumbnails and drawing. Nothing may crash or trip a sanitizer, and what decodes must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ImageFiles.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gdiplus/Gdiplus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::wstring path = (vorbel_fuzz::Folder() / "picture").wstring();
    vorbel_fuzz::StartGdiplus();
    vorbel_fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data), size));
    const int type = DetectImageFileType(path.c_str());
    if (type < -1 || type > 3)
        std::abort();

    Gdiplus::Image* image = Gdiplus::Image::FromFile(path.c_str());
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
        const UINT width = image->GetWidth(), height = image->GetHeight();
        if (width == 0 || height == 0)
            std::abort();  // a picture that decodes has pixels
        const UINT dimensions = image->GetFrameDimensionsCount();
        if (dimensions) {
            GUID first{};
            if (image->GetFrameDimensionsList(&first, 1) == Gdiplus::Ok) {
                const UINT frames = image->GetFrameCount(&first);
                for (UINT i = 0; i < frames && i < 8; ++i)
                    image->SelectActiveFrame(&first, i);
                image->SelectActiveFrame(&first, frames);  // one past the last
            }
        }
        const UINT delaySize = image->GetPropertyItemSize(PropertyTagFrameDelay);
        if (delaySize >= sizeof(Gdiplus::PropertyItem)) {
            std::vector<char> buffer(delaySize);
            auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
            if (image->GetPropertyItem(PropertyTagFrameDelay, delaySize, item) == Gdiplus::Ok &&
                sizeof(Gdiplus::PropertyItem) + item->length > delaySize)
                std::abort();  // the delays must lie inside the buffer the size asked for
        }
        if (width <= 4096 && height <= 4096) {
            Gdiplus::Image* thumbnail = image->GetThumbnailImage(70, 70);
            delete thumbnail;
            Gdiplus::Bitmap canvas(32, 32, PixelFormat32bppARGB);
            Gdiplus::Graphics graphics(&canvas);
            graphics.DrawImage(image, 0, 0, 32, 32);
        }
    }
    delete image;
    return 0;
}
