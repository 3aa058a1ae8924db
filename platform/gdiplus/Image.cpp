/*
 * Loads, holds, converts and saves raster pictures whose pixels, frames, resolution and metadata
 * live in an ImageData. Files and streams are first read into memory under a size limit and then
 * decoded; saving encodes into memory before anything is written out. The valid flag in ImageData
 * gates the pixel-related queries, while constructors and factories report failure through the
 * stored status of the object they produce. Operations that replace the pixels of an existing
 * image refuse to run while it is locked and end its painter first.
 */
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

namespace {

// 268435456 bytes, applied to files and streams alike; larger input ends in OutOfMemory.
constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;

QString PathOf(const WCHAR* filename) {
    return QString::fromWCharArray(filename);
}

Status ReadAll(QIODevice& device, QByteArray* bytes) {
    const qint64 size = device.size();
    // The size is tested before reading, so an oversized file is refused without allocating a
    // buffer for it.
    if (size > kMaxFileBytes)
        return OutOfMemory;
    *bytes = device.readAll();
    return Ok;
}

// Everything left in the stream from its current position.
Status ReadStream(IStream* stream, QByteArray* bytes) {
    if (!stream)
        return InvalidParameter;
    bytes->clear();
    char chunk[65536];
    for (;;) {
        ULONG read = 0;
        HRESULT hr = stream->Read(chunk, sizeof(chunk), &read);
        if (FAILED(hr))
            return Win32Error;
        bytes->append(chunk, read);
        // Tested after the append, so the buffer exceeds the limit by at most one chunk before
        // reading stops.
        if (bytes->size() > kMaxFileBytes)
            return OutOfMemory;
        // A read shorter than the chunk marks the end. A stream of exactly 65536 bytes therefore
        // needs a second read, which returns 0 bytes.
        if (read < sizeof(chunk))
            break;
    }
    return Ok;
}

Status WriteStream(IStream* stream, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Writes at most 1 MiB at a time, which also keeps the remaining size within the range of
        // ULONG.
        const ULONG chunk = ULONG(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes.constData() + done, chunk, &written);
        // Writing nothing without an error counts as failure, since the loop would otherwise
        // repeat forever. Partial writes are fine: the offset advances by what was really written.
        if (FAILED(hr) || written == 0)
            return Win32Error;
        done += written;
    }
    return Ok;
}

// A picture the caller may keep: never shares pixels with an image another painter may still draw into.
QImage Detached(const QImage& image, QImage::Format format) {
    // convertToFormat returns a sharing copy when the format already matches, so that case needs
    // an explicit deep copy.
    return image.format() == format ? image.copy() : image.convertToFormat(format);
}

}  // namespace

namespace detail {

// Reduces any pixel format to the four that images are kept in. Applying it twice changes nothing,
// so callers may pass a format that is already reduced.
PixelFormat SupportedFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat32bppARGB:
        case PixelFormat32bppPARGB:
        case PixelFormat32bppRGB:
        case PixelFormat24bppRGB:
            return format;
        case PixelFormat16bppRGB555:
        case PixelFormat16bppRGB565:
        case PixelFormat16bppGrayScale:
        case PixelFormat48bppRGB:
            return PixelFormat24bppRGB;
        case PixelFormat64bppPARGB:
            return PixelFormat32bppPARGB;
        default:
            return PixelFormat32bppARGB;
    }
}

QImage::Format StorageFormat(PixelFormat format) {
    switch (SupportedFormat(format)) {
        case PixelFormat32bppPARGB:
            return QImage::Format_ARGB32_Premultiplied;
        // 24-bit pictures are held with four bytes per pixel as well; only the recorded pixel
        // format tells them apart from 32-bit ones.
        case PixelFormat32bppRGB:
        case PixelFormat24bppRGB:
            return QImage::Format_RGB32;
        default:
            return QImage::Format_ARGB32;
    }
}

// Maps a format to the exact memory layout of a locked buffer. Unlike StorageFormat it does not
// reduce the format first: other formats give Format_Invalid. 24-bit pixels are laid out in the
// byte order blue, green, red.
QImage::Format LockFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat32bppARGB:
            return QImage::Format_ARGB32;
        case PixelFormat32bppPARGB:
            return QImage::Format_ARGB32_Premultiplied;
        case PixelFormat32bppRGB:
            return QImage::Format_RGB32;
        case PixelFormat24bppRGB:
            return QImage::Format_BGR888;
        default:
            return QImage::Format_Invalid;
    }
}

bool DimensionsAllowed(qint64 width, qint64 height) {
    // The side limits are checked before the product, which then cannot overflow. 16384 x 16384 is
    // exactly 2^28 pixels and passes; 65535 x 65535 passes the side checks but fails the area
    // check.
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= (qint64(1) << 28);
}

// Installs a picture as the only frame. The resolution in data has to be set beforehand, as it is
// read here: 96 dpi becomes 96 / 0.0254, rounded to 3780 dots per metre. A null picture leaves
// data marked invalid.
void AdoptPicture(ImageData& data, QImage picture, PixelFormat format) {
    data.format = SupportedFormat(format);
    const QImage::Format storage = StorageFormat(data.format);
    // A picture nobody else holds is taken over as it is; one that is shared is copied.
    data.image = picture.format() == storage && picture.isDetached() ? std::move(picture) : Detached(picture, storage);
    data.image.setDotsPerMeterX(qRound(data.dpiX / 0.0254));
    data.image.setDotsPerMeterY(qRound(data.dpiY / 0.0254));
    data.frames.clear();
    data.activeFrame = 0;
    data.valid = !data.image.isNull();
}

}  // namespace detail

using detail::ImageData;

Image::Image() : data_(std::make_unique<ImageData>()) {}

namespace {

Status LoadPictureFile(const WCHAR* filename, ImageData& data, QSize cover, QSize* fullSize = nullptr) {
    if (!filename || !*filename)
        return InvalidParameter;
    QFile file(PathOf(filename));
    // Checked separately from opening, so a missing file and an unreadable one give different
    // statuses.
    if (!file.exists())
        return FileNotFound;
    if (!file.open(QIODevice::ReadOnly))
        return AccessDenied;
    QByteArray bytes;
    if (const Status status = ReadAll(file, &bytes); status != Ok)
        return status;
    return detail::DecodePicture(bytes, data, cover, fullSize);
}

}  // namespace

Image::Image(const WCHAR* filename, BOOL) : Image() {
    SetStatus(LoadPictureFile(filename, *data_, QSize()));
}

Image* Image::FromFileToCover(const WCHAR* filename, UINT width, UINT height, UINT* fullWidth, UINT* fullHeight) {
    Bitmap* bitmap = detail::Access::NewBitmap();
    // Limiting the sizes before the cast keeps a large UINT from turning into a negative int.
    const QSize cover(int(std::min<UINT>(width, 65535)), int(std::min<UINT>(height, 65535)));
    QSize full;
    detail::Access::SetImageStatus(bitmap, LoadPictureFile(filename, *detail::Access::Data(bitmap), cover, &full));
    if (fullWidth)
        *fullWidth = full.isValid() ? UINT(full.width()) : bitmap->GetWidth();
    if (fullHeight)
        *fullHeight = full.isValid() ? UINT(full.height()) : bitmap->GetHeight();
    return bitmap;
}

Image::Image(IStream* stream, BOOL) : Image() {
    // Nothing is decoded after a failed read; the object then stays in its default state with the
    // read's status stored.
    QByteArray bytes;
    if (SetStatus(ReadStream(stream, &bytes)) != Ok)
        return;
    SetStatus(detail::DecodePicture(bytes, *data_));
}

Image::~Image() {
    // The image's painter must not outlive the pixels it draws into.
    platform::detail::EndPainter(&data_->image);
}

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
    // A Bitmap is created so that the result can also be used as one. A failed load shows in its
    // status, not as a null pointer.
    return new Bitmap(filename, useEmbeddedColorManagement);
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
    return new Bitmap(stream, useEmbeddedColorManagement);
}

Image* Image::Clone() {
    Bitmap* copy = detail::Access::NewBitmap();
    ImageData& c = *detail::Access::Data(copy);
    const ImageData& d = *data_;
    // The active picture is copied deeply so that drawing into either image leaves the other
    // alone. The frames may share pixels through QImage's copy-on-write. The lock state is not
    // carried over.
    c.image = d.image.copy();
    c.frames = d.frames;
    c.activeFrame = d.activeFrame;
    c.rawFormat = d.rawFormat;
    c.frameDimension = d.frameDimension;
    c.format = d.format;
    c.properties = d.properties;
    c.dpiX = d.dpiX;
    c.dpiY = d.dpiY;
    c.valid = d.valid && !c.image.isNull();
    // Separates a source that was already invalid from a pixel copy that failed; the caller gets
    // an object in both cases.
    if (!d.valid) {
        detail::Access::SetImageStatus(copy, InvalidParameter);
    } else if (!c.valid) {
        detail::Access::SetImageStatus(copy, OutOfMemory);
    }
    return copy;
}

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams) {
    if (!filename || !*filename || !clsidEncoder)
        return SetStatus(InvalidParameter);
    QByteArray bytes;
    // Encoding finishes before the file is opened, because opening truncates it. A picture that
    // cannot be encoded thus leaves an existing file untouched.
    if (SetStatus(detail::EncodePicture(*data_, *clsidEncoder, encoderParams, &bytes)) != Ok)
        return lastResult_;
    QFile file(PathOf(filename));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return SetStatus(Win32Error);
    if (file.write(bytes) != bytes.size())
        return SetStatus(Win32Error);
    return Ok;
}

Status Image::Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams) {
    if (!stream || !clsidEncoder)
        return SetStatus(InvalidParameter);
    QByteArray bytes;
    if (SetStatus(detail::EncodePicture(*data_, *clsidEncoder, encoderParams, &bytes)) != Ok)
        return lastResult_;
    return SetStatus(WriteStream(stream, bytes));
}

ImageType Image::GetType() const {
    return data_->valid ? ImageTypeBitmap : ImageTypeUnknown;
}

Status Image::GetPhysicalDimension(SizeF* size) const {
    if (!size)
        return SetStatus(InvalidParameter);
    *size = SizeF(REAL(GetWidth()), REAL(GetHeight()));
    // The output is filled in for an invalid image as well, with a size of 0 x 0, alongside the
    // error.
    return data_->valid ? Ok : SetStatus(InvalidParameter);
}

Status Image::GetBounds(RectF* srcRect, Unit* srcUnit) const {
    if (!srcRect || !srcUnit)
        return SetStatus(InvalidParameter);
    *srcRect = RectF(0, 0, REAL(GetWidth()), REAL(GetHeight()));
    *srcUnit = UnitPixel;
    return data_->valid ? Ok : SetStatus(InvalidParameter);
}

UINT Image::GetWidth() const {
    return data_->valid ? UINT(data_->image.width()) : 0;
}
UINT Image::GetHeight() const {
    return data_->valid ? UINT(data_->image.height()) : 0;
}
REAL Image::GetHorizontalResolution() const {
    return data_->valid ? data_->dpiX : 0;
}
REAL Image::GetVerticalResolution() const {
    return data_->valid ? data_->dpiY : 0;
}

UINT Image::GetFlags() const {
    if (!data_->valid)
        return ImageFlagsNone;
    UINT flags = ImageFlagsColorSpaceRGB;
    if (IsAlphaPixelFormat(data_->format))
        flags |= ImageFlagsHasAlpha;
    // Pictures whose raw format is anything but the in-memory one are flagged as read-only and as
    // having a real pixel size.
    if (data_->rawFormat != ImageFormatMemoryBMP)
        flags |= ImageFlagsHasRealPixelSize | ImageFlagsReadOnly;
    return flags;
}

Status Image::GetRawFormat(GUID* format) const {
    if (!format)
        return SetStatus(InvalidParameter);
    *format = data_->valid ? data_->rawFormat : ImageFormatUndefined;
    return data_->valid ? Ok : SetStatus(InvalidParameter);
}

PixelFormat Image::GetPixelFormat() const {
    return data_->valid ? data_->format : PixelFormatUndefined;
}

Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort, VOID*) {
    Bitmap* thumb = detail::Access::NewBitmap();
    if (!data_->valid) {
        // The failure is the source's as well, as the platform records it on the object asked.
        SetStatus(InvalidParameter);
        detail::Access::SetImageStatus(thumb, InvalidParameter);
        return thumb;
    }
    // With both sides zero the thumbnail is 120 x 120. With one zero, it follows from the aspect
    // ratio: a 400 x 200 image asked for width 100 gets height 100 * 200 / 400 = 50. Very flat
    // results are raised to 1, and the product is formed in 64 bits to avoid overflow.
    if (thumbWidth == 0 && thumbHeight == 0)
        thumbWidth = thumbHeight = 120;
    if (thumbWidth == 0)
        thumbWidth = std::max<UINT>(1, UINT(qint64(thumbHeight) * GetWidth() / GetHeight()));
    if (thumbHeight == 0)
        thumbHeight = std::max<UINT>(1, UINT(qint64(thumbWidth) * GetHeight() / GetWidth()));
    // Has to precede the scaling, since it also guarantees that both sides fit the int casts.
    if (!detail::DimensionsAllowed(thumbWidth, thumbHeight)) {
        SetStatus(OutOfMemory);
        detail::Access::SetImageStatus(thumb, OutOfMemory);
        return thumb;
    }
    const QImage scaled =
        data_->image.scaled(int(thumbWidth), int(thumbHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    detail::AdoptPicture(*detail::Access::Data(thumb), scaled, PixelFormat32bppPARGB);
    return thumb;
}

UINT Image::GetFrameDimensionsCount() const {
    return data_->valid ? 1 : 0;
}

Status Image::GetFrameDimensionsList(GUID* dimensionIDs, UINT count) const {
    if (!data_->valid)
        return SetStatus(InvalidParameter);
    if (!dimensionIDs || count < 1)
        return SetStatus(InvalidParameter);
    dimensionIDs[0] = data_->frameDimension;
    return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionID) const {
    if (!data_->valid || !dimensionID || *dimensionID != data_->frameDimension)
        return 0;
    // A still picture has an empty frame list but counts as one frame.
    return std::max<UINT>(1, UINT(data_->frames.size()));
}

Status Image::SelectActiveFrame(const GUID* dimensionID, UINT frameIndex) {
    if (!data_->valid || !dimensionID || *dimensionID != data_->frameDimension)
        return SetStatus(InvalidParameter);
    // Without a frame list the picture itself is frame 0, so selecting it succeeds without any
    // change.
    if (data_->frames.empty())
        return frameIndex == 0 ? Ok : SetStatus(InvalidParameter);
    if (frameIndex >= data_->frames.size())
        return SetStatus(InvalidParameter);
    if (data_->locked)
        return SetStatus(WrongState);
    // The painter is bound to the current pixels and must end before they are replaced.
    platform::detail::EndPainter(&data_->image);
    data_->image = data_->frames[frameIndex];
    data_->activeFrame = frameIndex;
    return Ok;
}

Status Image::RotateFlip(RotateFlipType type) {
    if (!data_->valid)
        return SetStatus(InvalidParameter);
    if (data_->locked)
        return SetStatus(WrongState);
    // The low two bits count clockwise quarter turns and bit 4 asks for a horizontal mirror after
    // the turn. Type 6 is a half turn plus a mirror, which amounts to a vertical flip.
    const int t = int(type) & 7;
    QTransform turn;
    turn.rotate(90.0 * (t & 3));
    const bool flipX = (t & 4) != 0;
    auto apply = [&](const QImage& in) {
        QImage out = (t & 3) ? in.transformed(turn) : in.copy();
        return flipX ? out.mirrored(true, false) : out;
    };
    platform::detail::EndPainter(&data_->image);
    data_->image = apply(data_->image);
    // The stored frames are turned too, so a frame selected later has the same orientation as the
    // current one.
    for (QImage& frame : data_->frames)
        frame = apply(frame);
    // An odd number of quarter turns exchanges the axes, and the two resolutions with them.
    if (t & 1)
        std::swap(data_->dpiX, data_->dpiY);
    return Ok;
}

UINT Image::GetPropertyCount() const {
    return UINT(data_->properties.size());
}

Status Image::GetPropertyIdList(UINT numOfProperty, PROPID* list) const {
    // The count must match exactly, which also keeps the loop below within the caller's array.
    if (!list || numOfProperty != data_->properties.size())
        return SetStatus(InvalidParameter);
    UINT i = 0;
    for (const auto& entry : data_->properties)
        list[i++] = entry.first;
    return Ok;
}

UINT Image::GetPropertyItemSize(PROPID propId) const {
    auto found = data_->properties.find(propId);
    if (found == data_->properties.end()) {
        SetStatus(PropertyNotFound);
        return 0;
    }
    // The size covers the header and the value bytes behind it, the layout that GetPropertyItem
    // fills in.
    return UINT(sizeof(PropertyItem) + found->second.value.size());
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) const {
    auto found = data_->properties.find(propId);
    if (found == data_->properties.end())
        return SetStatus(PropertyNotFound);
    const auto& value = found->second.value;
    if (!buffer || propSize < sizeof(PropertyItem) + value.size())
        return SetStatus(InvalidParameter);
    buffer->id = propId;
    buffer->length = ULONG(value.size());
    buffer->type = found->second.type;
    // The value follows the header within the caller's buffer, so the pointer is valid only as
    // long as that buffer stays in place; a bytewise copy elsewhere would still point into the old
    // one.
    buffer->value = buffer + 1;
    if (!value.empty())
        std::memcpy(buffer->value, value.data(), value.size());
    return Ok;
}

Status Image::GetPropertySize(UINT* totalBufferSize, UINT* numProperties) const {
    if (!totalBufferSize || !numProperties)
        return SetStatus(InvalidParameter);
    UINT total = 0;
    for (const auto& entry : data_->properties)
        total += UINT(sizeof(PropertyItem) + entry.second.value.size());
    *totalBufferSize = total;
    *numProperties = UINT(data_->properties.size());
    return Ok;
}

// Fills an array of headers followed by the value bytes, packed without gaps. With values of 4 and
// 10 bytes, the second value starts 4 bytes after the end of the two headers. The count must equal
// the one from GetPropertySize, while the buffer may be larger than needed.
Status Image::GetAllPropertyItems(UINT totalBufferSize, UINT numProperties, PropertyItem* allItems) const {
    UINT total = 0, count = 0;
    GetPropertySize(&total, &count);
    if (!allItems || totalBufferSize < total || numProperties != count)
        return SetStatus(InvalidParameter);
    BYTE* values = reinterpret_cast<BYTE*>(allItems + count);
    UINT i = 0;
    for (const auto& [id, property] : data_->properties) {
        allItems[i].id = id;
        allItems[i].length = ULONG(property.value.size());
        allItems[i].type = property.type;
        allItems[i].value = values;
        if (!property.value.empty())
            std::memcpy(values, property.value.data(), property.value.size());
        values += property.value.size();
        ++i;
    }
    return Ok;
}

Status Image::RemovePropertyItem(PROPID propId) {
    return data_->properties.erase(propId) ? Ok : SetStatus(PropertyNotFound);
}

Status Image::SetPropertyItem(const PropertyItem* item) {
    // A null value pointer is accepted only with a length of zero, which stores an empty property.
    if (!item || (item->length && !item->value))
        return SetStatus(InvalidParameter);
    detail::Property p;
    p.type = item->type;
    p.value.assign(static_cast<const BYTE*>(item->value), static_cast<const BYTE*>(item->value) + item->length);
    // An existing property with the same id is replaced. The bytes were copied, so the caller's
    // item is not needed afterwards.
    data_->properties[item->id] = std::move(p);
    return Ok;
}

Status Image::GetLastStatus() const {
    // Reading clears the status, so the result of a constructor or factory can be fetched only
    // once.
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
