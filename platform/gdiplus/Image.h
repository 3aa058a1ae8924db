// A picture of the GDI+ interface: loaded from a file or stream (PNG, JPEG, GIF with all its frames, BMP, ICO,
// TIFF), saved with an encoder, measured and queried. An image that failed to load keeps its error status, measures
// 0x0 and draws nothing.
#pragma once

#include <memory>

#include "platform/base/Stream.h"
#include "platform/gdiplus/Imaging.h"

namespace Gdiplus {

namespace detail {
struct ImageData;
struct Access;
}  // namespace detail

class Image {
public:
    explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Always return an object; check its GetLastStatus.
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    // The picture of the file decoded no larger than it takes to cover width x height (proportions kept, never
    // enlarged): a large picture shown small costs the memory of what is shown, not of the file. The picture's own
    // size goes to *fullWidth and *fullHeight when given.
    static Image* FromFileToCover(const WCHAR* filename, UINT width, UINT height, UINT* fullWidth = nullptr,
                                  UINT* fullHeight = nullptr);

    // A copy with every frame; the object is a Bitmap.
    virtual Image* Clone();

    Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Status Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams = nullptr);

    ImageType GetType() const;
    Status GetPhysicalDimension(SizeF* size) const;
    Status GetBounds(RectF* srcRect, Unit* srcUnit) const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    REAL GetHorizontalResolution() const;
    REAL GetVerticalResolution() const;
    UINT GetFlags() const;
    Status GetRawFormat(GUID* format) const;
    Gdiplus::PixelFormat GetPixelFormat() const;

    // A new bitmap of exactly the size asked for (the aspect ratio is not kept), scaled smoothly.
    Image* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort callback = nullptr,
                             VOID* callbackData = nullptr);

    // Animated GIFs have one dimension, FrameDimensionTime, with a frame per picture; other images have one page.
    UINT GetFrameDimensionsCount() const;
    Status GetFrameDimensionsList(GUID* dimensionIDs, UINT count) const;
    UINT GetFrameCount(const GUID* dimensionID) const;
    Status SelectActiveFrame(const GUID* dimensionID, UINT frameIndex);

    Status RotateFlip(RotateFlipType rotateFlipType);

    // Properties: PropertyTagFrameDelay (LONG per frame, hundredths of a second) and PropertyTagLoopCount of GIFs,
    // PropertyTagOrientation of pictures that carry it. Sizes include the PropertyItem records.
    UINT GetPropertyCount() const;
    Status GetPropertyIdList(UINT numOfProperty, PROPID* list) const;
    UINT GetPropertyItemSize(PROPID propId) const;
    Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) const;
    Status GetPropertySize(UINT* totalBufferSize, UINT* numProperties) const;
    Status GetAllPropertyItems(UINT totalBufferSize, UINT numProperties, PropertyItem* allItems) const;
    Status RemovePropertyItem(PROPID propId);
    Status SetPropertyItem(const PropertyItem* item);

    Status GetLastStatus() const;

protected:
    Image();
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }

    std::unique_ptr<detail::ImageData> data_;
    mutable Status lastResult_ = Ok;

    friend struct detail::Access;
};

}  // namespace Gdiplus
