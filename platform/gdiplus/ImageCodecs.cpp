// Decoding and encoding of pictures, and the codec list the program picks encoders from.
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

namespace {

// Pictures from outside are capped before their pixels are allocated: what is decoded (the scaled size when a
// smaller picture is asked for) ...
constexpr qint64 kMaxDecodedSide = 16384;
constexpr qint64 kMaxDecodedPixels = qint64(64) * 1024 * 1024;
// ... and, for a decoder that scales as it reads (never holding the whole picture), the picture the file describes,
// which bounds the time its reading takes. A decoder that cannot scale holds the whole picture first, so there the
// file's own size must meet the caps of what is decoded.
constexpr qint64 kMaxScaledSourceSide = 65535;
constexpr qint64 kMaxScaledSourcePixels = qint64(256) * 1024 * 1024;
// All frames together. The reader copies the whole canvas for every frame, so a few hundred bytes naming a wide
// canvas and many frames would otherwise cost seconds of decoding.
constexpr qint64 kMaxDecodedBytes = qint64(128) * 1024 * 1024;
constexpr int kMaxFrames = 10000;

const BYTE kBmpSig[] = {'B', 'M'};
const BYTE kJpegSig[] = {0xFF, 0xD8};
const BYTE kGifSig[] = {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'};
const BYTE kPngSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const BYTE kTiffSig[] = {'I', 'I', 0x2A, 0x00, 'M', 'M', 0x00, 0x2A};
const BYTE kIcoSig[] = {0x00, 0x00, 0x01, 0x00};
const BYTE kMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr DWORD kBuiltin = ImageCodecFlagsBuiltin | ImageCodecFlagsSupportBitmap;
constexpr DWORD kBoth = ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | kBuiltin;
constexpr DWORD kDecodeOnly = ImageCodecFlagsDecoder | kBuiltin;

constexpr GUID CodecClsid(BYTE last) {
    return GUID{0x557cf400u | last, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}

const ImageCodecInfo kCodecs[] = {
    {CodecClsid(0), ImageFormatBMP, L"BMP codec", nullptr, L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", kBoth, 1, 1, 2,
     kBmpSig, kMask},
    {CodecClsid(1), ImageFormatJPEG, L"JPEG codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg",
     kBoth, 1, 1, 2, kJpegSig, kMask},
    {CodecClsid(2), ImageFormatGIF, L"GIF codec", nullptr, L"GIF", L"*.GIF", L"image/gif", kBoth, 1, 2, 6, kGifSig,
     kMask},
    {CodecClsid(6), ImageFormatPNG, L"PNG codec", nullptr, L"PNG", L"*.PNG", L"image/png", kBoth, 1, 1, 8, kPngSig,
     kMask},
    {CodecClsid(5), ImageFormatTIFF, L"TIFF codec", nullptr, L"TIFF", L"*.TIF;*.TIFF", L"image/tiff", kDecodeOnly, 1, 2,
     4, kTiffSig, kMask},
    {CodecClsid(7), ImageFormatIcon, L"ICO codec", nullptr, L"ICO", L"*.ICO", L"image/x-icon", kDecodeOnly, 1, 1, 4,
     kIcoSig, kMask},
};
constexpr UINT kEncoderCount = 4;  // the first four
constexpr UINT kDecoderCount = sizeof(kCodecs) / sizeof(kCodecs[0]);

Status ListCodecs(UINT first, UINT count, UINT numWanted, UINT size, ImageCodecInfo* out) {
    if (!out || numWanted != count || size < count * sizeof(ImageCodecInfo))
        return InvalidParameter;
    std::memcpy(out, kCodecs + first, count * sizeof(ImageCodecInfo));
    return Ok;
}

GUID FormatOf(const QByteArray& qtFormat) {
    const QByteArray f = qtFormat.toLower();
    if (f == "png")
        return ImageFormatPNG;
    if (f == "jpeg" || f == "jpg")
        return ImageFormatJPEG;
    if (f == "gif")
        return ImageFormatGIF;
    if (f == "bmp")
        return ImageFormatBMP;
    if (f == "ico" || f == "cur")
        return ImageFormatIcon;
    if (f == "tif" || f == "tiff")
        return ImageFormatTIFF;
    return ImageFormatUndefined;
}

// The picture's orientation tag value (1 to 8) from how the reader says it should be turned.
int OrientationOf(QImageIOHandler::Transformations t) {
    switch (int(t)) {
        case QImageIOHandler::TransformationMirror:
            return 2;
        case QImageIOHandler::TransformationRotate180:
            return 3;
        case QImageIOHandler::TransformationFlip:
            return 4;
        case QImageIOHandler::TransformationFlipAndRotate90:
            return 5;
        case QImageIOHandler::TransformationRotate90:
            return 6;
        case QImageIOHandler::TransformationMirrorAndRotate90:
            return 7;
        case QImageIOHandler::TransformationRotate270:
            return 8;
        default:
            return 0;
    }
}

template <typename T>
detail::Property MakeProperty(WORD type, const std::vector<T>& values) {
    detail::Property p;
    p.type = type;
    p.value.resize(values.size() * sizeof(T));
    if (!values.empty())
        std::memcpy(p.value.data(), values.data(), p.value.size());
    return p;
}

Status ReadError(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return UnknownImageFormat;
        case QImageReader::InvalidDataError:
            return UnknownImageFormat;
        case QImageReader::DeviceError:
            return Win32Error;
        default:
            return OutOfMemory;  // what the platform says of pictures it cannot take in
    }
}

}  // namespace

Status GetImageEncodersSize(UINT* numEncoders, UINT* size) {
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = kEncoderCount;
    *size = kEncoderCount * sizeof(ImageCodecInfo);
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    return ListCodecs(0, kEncoderCount, numEncoders, size, encoders);
}

Status GetImageDecodersSize(UINT* numDecoders, UINT* size) {
    if (!numDecoders || !size)
        return InvalidParameter;
    *numDecoders = kDecoderCount;
    *size = kDecoderCount * sizeof(ImageCodecInfo);
    return Ok;
}

Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders) {
    return ListCodecs(0, kDecoderCount, numDecoders, size, decoders);
}

namespace detail {

Status DecodePicture(const QByteArray& bytes, ImageData& data, QSize cover, QSize* fullSize) {
    if (bytes.isEmpty())
        return OutOfMemory;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return OutOfMemory;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const GUID format = FormatOf(reader.format());
    if (format == ImageFormatUndefined)
        return UnknownImageFormat;
    const QSize size = reader.size();
    const auto within = [](QSize s, qint64 side, qint64 pixels) {
        return s.width() <= side && s.height() <= side && qint64(s.width()) * s.height() <= pixels;
    };
    QSize decoded = size;
    if (cover.isValid() && size.isValid() && !size.isEmpty() && !cover.isEmpty() &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const double scale = std::max(double(cover.width()) / size.width(), double(cover.height()) / size.height());
        if (scale < 1.0 && within(size, kMaxScaledSourceSide, kMaxScaledSourcePixels)) {
            decoded = QSize(std::max(1, int(std::ceil(size.width() * scale))),
                            std::max(1, int(std::ceil(size.height() * scale))));
            reader.setScaledSize(decoded);
        }
    }
    if (decoded.isValid() && !within(decoded, kMaxDecodedSide, kMaxDecodedPixels))
        return OutOfMemory;
    if (fullSize)
        *fullSize = size;
    const int orientation = OrientationOf(reader.transformation());
    const bool animated = format == ImageFormatGIF;

    std::vector<QImage> frames;
    std::vector<LONG> delays;
    qint64 bytesSoFar = 0;
    bool anyAlpha = false;
    // Every frame comes as large as the first (the whole canvas), so the frames a file announces are counted
    // against the cap before they are decoded.
    const int announcedFrames = animated ? std::max(1, reader.imageCount()) : 1;
    for (;;) {
        if (frames.size() == 1 &&
            qint64(frames[0].width()) * frames[0].height() * 4 * announcedFrames > kMaxDecodedBytes)
            return OutOfMemory;
        QImage frame;
        if (!reader.read(&frame))
            break;
        if (frame.width() > kMaxDecodedSide || frame.height() > kMaxDecodedSide)
            return OutOfMemory;
        bytesSoFar += qint64(frame.width()) * frame.height() * 4;
        if (bytesSoFar > kMaxDecodedBytes || int(frames.size()) >= kMaxFrames)
            return OutOfMemory;
        anyAlpha = anyAlpha || frame.hasAlphaChannel();
        // Qt gives delays in milliseconds; GIF files and the platform count hundredths of a second.
        delays.push_back(LONG(std::max(0, reader.nextImageDelay()) / 10));
        frames.push_back(std::move(frame));
        if (!animated)
            break;
    }
    if (frames.empty())
        return ReadError(reader);

    // Palette pictures are reported as 32-bit ARGB, so a canvas made in "the picture's format" can be drawn on.
    const bool alpha = anyAlpha || animated || frames[0].format() == QImage::Format_Indexed8;
    const PixelFormat pixelFormat = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    const QImage::Format storage = StorageFormat(pixelFormat);
    for (QImage& f : frames) {
        if (f.format() != storage)
            f = f.convertToFormat(storage);
        if (f.isNull())
            return OutOfMemory;
    }
    data.frames.clear();
    data.properties.clear();
    data.format = pixelFormat;
    data.rawFormat = format;
    data.frameDimension = animated ? FrameDimensionTime : FrameDimensionPage;
    data.image = frames[0];
    data.activeFrame = 0;
    const double dpmX = frames[0].dotsPerMeterX(), dpmY = frames[0].dotsPerMeterY();
    data.dpiX = dpmX > 0 ? REAL(std::round(dpmX * 0.0254)) : 96.0f;
    data.dpiY = dpmY > 0 ? REAL(std::round(dpmY * 0.0254)) : 96.0f;
    if (animated) {
        // Qt reports a delay of 0 as 100 ms; the file's own values are what the platform hands out.
        const std::vector<LONG> fileDelays = ReadGifFrameDelays(bytes);
        if (fileDelays.size() == delays.size())
            delays = fileDelays;
        data.properties[PropertyTagFrameDelay] = MakeProperty<LONG>(PropertyTagTypeLong, delays);
        const int loops = reader.loopCount();
        if (loops != 0) {
            // The platform's loop count 0 means "for ever", which Qt reports as -1.
            data.properties[PropertyTagLoopCount] =
                MakeProperty<SHORT>(PropertyTagTypeShort, {SHORT(loops < 0 ? 0 : std::min(loops, 0x7FFF))});
        }
        data.frames = std::move(frames);
    }
    if (orientation) {
        data.properties[PropertyTagOrientation] = MakeProperty<SHORT>(PropertyTagTypeShort, {SHORT(orientation)});
    }
    data.valid = true;
    return Ok;
}

Status EncodePicture(const ImageData& data, const CLSID& encoder, const EncoderParameters* params, QByteArray* out) {
    if (!data.valid)
        return InvalidParameter;
    const ImageCodecInfo* codec = nullptr;
    for (UINT i = 0; i < kEncoderCount; ++i) {
        if (kCodecs[i].Clsid == encoder)
            codec = &kCodecs[i];
    }
    if (!codec)
        return FileNotFound;  // the platform's answer for an encoder it does not have

    int quality = 75;
    QTransform turn;
    if (params) {
        const EncoderParameter* p = params->Parameter;
        for (UINT i = 0; i < params->Count; ++i) {
            if (!p[i].Value || p[i].NumberOfValues < 1)
                continue;
            if (p[i].Guid == EncoderQuality && p[i].Type == EncoderParameterValueTypeLong) {
                quality = int(std::min<ULONG>(*static_cast<const ULONG*>(p[i].Value), 100));
            } else if (p[i].Guid == EncoderTransformation && p[i].Type == EncoderParameterValueTypeLong) {
                switch (*static_cast<const ULONG*>(p[i].Value)) {
                    case EncoderValueTransformRotate90:
                        turn.rotate(90);
                        break;
                    case EncoderValueTransformRotate180:
                        turn.rotate(180);
                        break;
                    case EncoderValueTransformRotate270:
                        turn.rotate(270);
                        break;
                    case EncoderValueTransformFlipHorizontal:
                        turn.scale(-1, 1);
                        break;
                    case EncoderValueTransformFlipVertical:
                        turn.scale(1, -1);
                        break;
                    default:
                        break;
                }
            }
        }
    }
    const QImage picture = turn.isIdentity() ? data.image : data.image.transformed(turn);

    if (codec->FormatID == ImageFormatGIF) {
        *out = EncodeGif(picture);
        return out->isEmpty() ? GenericError : Ok;
    }
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::WriteOnly))
        return OutOfMemory;
    const char* qtFormat = codec->FormatID == ImageFormatJPEG  ? "jpeg"
                           : codec->FormatID == ImageFormatPNG ? "png"
                                                               : "bmp";
    QImageWriter writer(&buffer, qtFormat);
    if (codec->FormatID == ImageFormatJPEG)
        writer.setQuality(quality);
    // Without alpha, the picture is written as colour only.
    const bool alpha = IsAlphaPixelFormat(data.format);
    const QImage toWrite = alpha ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(toWrite))
        return writer.error() == QImageWriter::DeviceError ? Win32Error : GenericError;
    return Ok;
}

}  // namespace detail

}  // namespace Gdiplus
