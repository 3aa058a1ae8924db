// Pictures of the GDI+ layer: loading failures, encoder round trips through files and memory streams, animated GIF
// frames and delays, thumbnails, pixel locking, clones and GDI bitmap conversion.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/platform/GdiplusTestSupport.h"
#include "tests/support/GifBytes.h"

using namespace Gdiplus;
using namespace gdiplus_test;

namespace {

// A picture with distinct colours in each quarter and a transparent corner, easy to check after a round trip.
std::unique_ptr<Bitmap> Quarters(int w, int h, bool transparentCorner) {
    auto bitmap = std::make_unique<Bitmap>(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ARGB c = x < w / 2 ? (y < h / 2 ? 0xFFFF0000u : 0xFF00FF00u) : (y < h / 2 ? 0xFF0000FFu : 0xFFFFFF00u);
            // The transparent corner is 4 x 4 whatever the picture's size, so the colour probes in
            // the quarters have to stay clear of it.
            if (transparentCorner && x < 4 && y < 4)
                c = 0x00000000u;
            bitmap->SetPixel(x, y, Color(c));
        }
    }
    return bitmap;
}

// Reads the whole stream whatever its current position: the size comes from Stat, then the
// position goes back to the start. It is left at the end, so a caller that wants to decode the
// stream must rewind it first.
std::vector<BYTE> StreamBytes(IStream* stream) {
    STATSTG stat{};
    // STATFLAG_NONAME keeps Stat from allocating a name that the caller would have to free.
    EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    EXPECT_EQ(stream->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

// Compares alpha as well as the three colours and returns the largest gap: 0xFF102030 against
// 0xFF142130 gives 4.
int MaxChannelDifference(ARGB a, ARGB b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

// A 2x2 GIF89a with two frames (all red, then all blue), delays of 10 and 25 hundredths unless others are given,
// looping for ever.
QByteArray TwoFrameGif(int firstDelay = 10, int secondDelay = 25) {
    return vorbel_test::AnimatedGif({firstDelay, secondDelay}, {0, 2});
}

// The caller gets a reference of its own and has to release it.
IStream* StreamOver(const QByteArray& bytes) {
    return SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
}

}  // namespace

TEST(GdiplusImage, PicturesThatCannotLoadFailAndMeasureNothing) {
    const std::wstring garbage = OutputPath("not-a-picture.png");
    {
        // The file object goes out of scope before the picture is opened, so the text has been
        // written out and the file closed by then.
        QFile f(QString::fromStdWString(garbage));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not an image at all");
    }
    struct Case {
        const wchar_t* name;
        Status expected;
    };
    // Each way of failing has its own status: no name at all, a name with no file behind it, and a
    // file whose content is no picture.
    const Case cases[] = {
        {L"", InvalidParameter},
        {L"/nonexistent/folder/picture.png", FileNotFound},
        {garbage.c_str(), UnknownImageFormat},
    };
    Bitmap canvas(8, 8, PixelFormat32bppARGB);
    Graphics g(&canvas);
    for (const Case& c : cases) {
        Image image(c.name, FALSE);
        EXPECT_EQ(image.GetLastStatus(), c.expected) << "file: " << QString::fromWCharArray(c.name).toStdString();
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_NE(g.DrawImage(&image, 0, 0, 8, 8), Ok);
        // Cloning a failed picture still returns an object, and that object reports a failure too
        // instead of passing for an empty picture.
        std::unique_ptr<Image> clone(image.Clone());
        EXPECT_NE(clone->GetLastStatus(), Ok);
    }
    // The refused DrawImage calls must not have touched the canvas, which is still fully
    // transparent.
    EXPECT_EQ(CountDiffering(canvas, 0, 0, 8, 8, 0), 0);
}

TEST(GdiplusImage, TheCapsHoldForWhatIsDecodedAndForTheFileWhereTheDecoderCannotScale) {
    // 17,000 pixels wide is more than a picture decoded whole may have on a side; asked for at half its size, a
    // JPEG or PNG is read scaled and opens, a BMP would be read whole first and stays refused.
    struct Case {
        const char* format;
        UINT coverWidth, coverHeight;  // 0: the whole picture
        Status expected;
        UINT width;
    };
    // Covering 600 x 8 from 17000 x 16 needs the larger of the ratios 600 / 17000 and 8 / 16. That
    // is one half, so the width becomes 8500. A refused picture reports a width of 0.
    const Case cases[] = {
        {"JPG", 0, 0, OutOfMemory, 0}, {"JPG", 600, 8, Ok, 8500},       {"PNG", 0, 0, OutOfMemory, 0},
        {"PNG", 600, 8, Ok, 8500},     {"BMP", 600, 8, OutOfMemory, 0},
    };
    // At 16 rows the picture takes about 1 MB, so a refusal comes from the length of its side and
    // not from its total size.
    QImage wide(17000, 16, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    for (const Case& c : cases) {
        const std::wstring path = OutputPath((std::string("wide.") + c.format).c_str());
        ASSERT_TRUE(wide.save(QString::fromStdWString(path), c.format)) << c.format;
        // A cover width of 0 selects the plain loader, which decodes at full size.
        std::unique_ptr<Image> image(c.coverWidth ? Image::FromFileToCover(path.c_str(), c.coverWidth, c.coverHeight)
                                                  : Image::FromFile(path.c_str()));
        EXPECT_EQ(image->GetLastStatus(), c.expected) << c.format << " " << c.coverWidth;
        EXPECT_EQ(image->GetWidth(), c.width) << c.format << " " << c.coverWidth;
    }
}

TEST(GdiplusImage, EncodersRoundTripThroughStreamsAndFiles) {
    struct Case {
        const wchar_t* mime;
        GUID format;
        int tolerance;  // per channel
        bool keepsAlpha;
    };
    // PNG and BMP are lossless. GIF can be exact too, because four colours and one transparent
    // entry fit easily into its palette. JPEG rounds even at quality 100 and stores no alpha.
    const Case cases[] = {
        {L"image/png", ImageFormatPNG, 0, true},
        {L"image/bmp", ImageFormatBMP, 0, false},
        {L"image/gif", ImageFormatGIF, 0, true},
        {L"image/jpeg", ImageFormatJPEG, 6, false},
    };
    auto source = Quarters(40, 30, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.mime).toStdString());
        const CLSID clsid = EncoderClsid(c.mime);
        ULONG quality = 100;
        EncoderParameters params{};
        params.Count = 1;
        params.Parameter[0].Guid = EncoderQuality;
        params.Parameter[0].Type = EncoderParameterValueTypeLong;
        params.Parameter[0].NumberOfValues = 1;
        // The parameter holds a pointer to the quality, not the number itself, so the variable has
        // to live until both Save calls have returned. The same block goes to all four encoders,
        // including those with no quality setting.
        params.Parameter[0].Value = &quality;

        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        ASSERT_EQ(source->Save(stream, &clsid, &params), Ok);
        const std::vector<BYTE> bytes = StreamBytes(stream);
        ASSERT_GT(bytes.size(), 16u);
        LARGE_INTEGER zero{};
        // StreamBytes left the position at the end; without rewinding, the decoder would find
        // nothing to read.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        Bitmap fromStream(stream);
        // The stream is released before the bitmap is measured and read, so the bitmap has to
        // remain usable without the caller's reference.
        stream->Release();

        // The part of the MIME type after the slash becomes the extension, as in roundtrip.png,
        // which gives each format its own file.
        const std::wstring file =
            OutputPath("roundtrip." + QString::fromWCharArray(c.mime).section('/', 1).toStdString());
        ASSERT_EQ(source->Save(file.c_str(), &clsid, &params), Ok);
        Bitmap fromFile(file.c_str());

        for (Bitmap* loaded : {&fromStream, &fromFile}) {
            ASSERT_EQ(loaded->GetLastStatus(), Ok);
            EXPECT_EQ(loaded->GetWidth(), 40u);
            EXPECT_EQ(loaded->GetHeight(), 30u);
            // The raw format tells which kind of file the pixels came from, and it must be right
            // for the stream as well, where there is no file name to go by.
            GUID raw;
            loaded->GetRawFormat(&raw);
            EXPECT_TRUE(raw == c.format);
            // The points sit near the middle of each quarter, away from the colour edges at x = 20
            // and y = 15 and outside the transparent corner, so JPEG smearing across an edge does
            // not count against the tolerance.
            for (auto [x, y] : {std::pair{10, 7}, {30, 7}, {10, 22}, {30, 22}}) {
                EXPECT_LE(MaxChannelDifference(Pixel(*loaded, x, y), Pixel(*source, x, y)), c.tolerance)
                    << x << "," << y;
            }
            if (c.keepsAlpha) {
                EXPECT_EQ(Channel(Pixel(*loaded, 1, 1), 24), 0);
            }
        }
    }
}

TEST(GdiplusImage, JpegQualityParameterChangesTheEncoding) {
    // Noise makes the size depend on the quality.
    Bitmap noisy(64, 64, PixelFormat24bppRGB);
    unsigned seed = 7;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The seed is fixed and unsigned arithmetic wraps, so every run produces the same
            // noise and the two sizes can be compared reliably.
            seed = seed * 1103515245u + 12345u;
            // The colours skip the lowest byte of the seed, because the low bits of such a
            // generator repeat after very few steps.
            noisy.SetPixel(x, y, Color(BYTE(seed >> 16), BYTE(seed >> 8), BYTE(seed >> 24)));
        }
    }
    const CLSID jpeg = EncoderClsid(L"image/jpeg");
    // Encodes the same picture at the given quality and returns the number of bytes written. The
    // quality is the lambda's own copy, which lives through the Save call that reads it by
    // pointer.
    auto encodedSize = [&](ULONG quality) {
        EncoderParameters params{};
        params.Count = 1;
        params.Parameter[0] = {EncoderQuality, 1, EncoderParameterValueTypeLong, &quality};
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        EXPECT_EQ(noisy.Save(stream, &jpeg, &params), Ok);
        // The size must be asked for before Release, which gives up the last reference held here.
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        stream->Release();
        return stat.cbSize.QuadPart;
    };
    EXPECT_GT(encodedSize(100), 2 * encodedSize(10));
}

TEST(GdiplusImage, AnimatedGifHasItsFramesAndDelays) {
    const QByteArray bytes = TwoFrameGif();
    IStream* stream = StreamOver(bytes);
    Image gif(stream);
    // The caller's reference goes at once, although frames are still selected and drawn further
    // down.
    stream->Release();
    ASSERT_EQ(gif.GetLastStatus(), Ok);
    EXPECT_EQ(gif.GetWidth(), 2u);

    ASSERT_EQ(gif.GetFrameDimensionsCount(), 1u);
    GUID dimension;
    ASSERT_EQ(gif.GetFrameDimensionsList(&dimension, 1), Ok);
    EXPECT_TRUE(dimension == FrameDimensionTime);
    EXPECT_EQ(gif.GetFrameCount(&dimension), 2u);
    // A GIF has frames in time and no pages, so asking for the wrong dimension counts 0.
    EXPECT_EQ(gif.GetFrameCount(&FrameDimensionPage), 0u);

    const UINT size = gif.GetPropertyItemSize(PropertyTagFrameDelay);
    // The item is one block: the header followed by a LONG for each frame. With two frames that
    // adds 8 bytes.
    ASSERT_EQ(size, sizeof(PropertyItem) + 2 * sizeof(LONG));
    // A byte buffer is used because the item is longer than its struct. The value pointer in the
    // header leads to the delays, so the buffer must outlive each read through it.
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(gif.GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
    EXPECT_EQ(item->type, PropertyTagTypeLong);
    EXPECT_EQ(static_cast<LONG*>(item->value)[0], 10);
    EXPECT_EQ(static_cast<LONG*>(item->value)[1], 25);
    {
        // A delay of 0 is reported as the file has it.
        IStream* zeroStream = StreamOver(TwoFrameGif(0, 3));
        Image zero(zeroStream);
        zeroStream->Release();
        // The buffer takes its length from the size query, and the same length is passed on when
        // the item is fetched.
        std::vector<unsigned char> zeroBuffer(zero.GetPropertyItemSize(PropertyTagFrameDelay));
        auto* zeroItem = reinterpret_cast<PropertyItem*>(zeroBuffer.data());
        ASSERT_EQ(zero.GetPropertyItem(PropertyTagFrameDelay, UINT(zeroBuffer.size()), zeroItem), Ok);
        EXPECT_EQ(static_cast<LONG*>(zeroItem->value)[0], 0);
        EXPECT_EQ(static_cast<LONG*>(zeroItem->value)[1], 3);
    }
    // A missing property is reported twice, as size 0 and through the last status. The status is
    // read straight after the call it belongs to, before another call can replace it.
    EXPECT_EQ(gif.GetPropertyItemSize(PropertyTagOrientation), 0u);
    EXPECT_EQ(gif.GetLastStatus(), PropertyNotFound);

    Bitmap canvas(2, 2, PixelFormat32bppARGB);
    Graphics g(&canvas);
    // Frame 0 is active after loading, so the first drawing is red with no frame selected.
    g.DrawImage(&gif, 0, 0);
    EXPECT_EQ(Pixel(canvas, 1, 1), 0xFFFF0000u);
    // Selecting a frame changes what the same DrawImage call paints next: blue now replaces the
    // red.
    ASSERT_EQ(gif.SelectActiveFrame(&dimension, 1), Ok);
    g.DrawImage(&gif, 0, 0);
    EXPECT_EQ(Pixel(canvas, 1, 1), 0xFF0000FFu);
    // Frames count from 0, so two frames allow the indexes 0 and 1, and 2 is already out of range.
    EXPECT_EQ(gif.SelectActiveFrame(&dimension, 2), InvalidParameter);
}

TEST(GdiplusImage, AGifOfFewBytesNamingAWideCanvasAndManyFramesIsRefused) {
    // Every frame is decoded onto the whole canvas: three tiny frames on a 4096x4096 canvas are 192 MB of pixels.
    const auto withCanvas = [](int frames, char side) {
        QByteArray gif = vorbel_test::AnimatedGif(std::vector<int>(std::size_t(frames), 10));
        // Bytes 6 to 9 of a GIF hold the canvas width and height, low byte first. A low byte of 0
        // and a high byte of 0x10 make 0x1000 = 4096 for each.
        gif[6] = 0;
        gif[7] = side;
        gif[8] = 0;
        gif[9] = side;
        return gif;
    };
    // One canvas of 4096 x 4096 at 4 bytes a pixel takes 64 MB. Two frames need 128 MB and still
    // open, while the third brings the total to 192 MB and is refused.
    for (const auto& [frames, side, expected] :
         {std::tuple{2, char(0x10), Ok}, std::tuple{3, char(0x10), OutOfMemory}}) {
        IStream* stream = StreamOver(withCanvas(frames, side));
        Image gif(stream);
        stream->Release();
        EXPECT_EQ(gif.GetLastStatus(), expected) << frames << " frames";
    }
}

TEST(GdiplusImage, ThumbnailHasExactlyTheSizeAskedFor) {
    auto source = Quarters(300, 100, false);
    // The source is three times as wide as high and the thumbnail is square, so the two directions
    // must be scaled by different factors.
    std::unique_ptr<Image> thumb(source->GetThumbnailImage(70, 70));
    ASSERT_EQ(thumb->GetLastStatus(), Ok);
    EXPECT_EQ(thumb->GetWidth(), 70u);
    EXPECT_EQ(thumb->GetHeight(), 70u);
    // The quarters are squeezed, not cropped: the left half stays red on top, green below.
    auto* bitmap = static_cast<Bitmap*>(thumb.get());
    // The quarters meet at (35, 35) in the thumbnail. Pixel (10, 60) stands for roughly (43, 86)
    // in the source, in the lower left quarter.
    EXPECT_EQ(Pixel(*bitmap, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(*bitmap, 10, 60), 0xFF00FF00u);
    EXPECT_EQ(Pixel(*bitmap, 60, 60), 0xFFFFFF00u);
}

TEST(GdiplusImage, LockBitsUsesThePlatformByteOrderAndStride) {
    Bitmap bitmap(3, 2, PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, Color(0x80, 0x11, 0x22, 0x33));
    bitmap.SetPixel(2, 1, Color(0xFF, 0xAA, 0xBB, 0xCC));

    BitmapData argb{};
    Rect all(0, 0, 3, 2);
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &argb), Ok);
    // A second lock is refused while the first is held, and it must leave the first one's data
    // intact, since Scan0 and the stride are read from the same struct just below.
    EXPECT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &argb), WrongState);
    const BYTE* p = static_cast<const BYTE*>(argb.Scan0);
    EXPECT_EQ(argb.Stride, 12);
    // The colour 0x80112233 lies in memory lowest byte first: blue 33, green 22, red 11, then
    // alpha 80.
    EXPECT_EQ(std::vector<BYTE>(p, p + 4), (std::vector<BYTE>{0x33, 0x22, 0x11, 0x80}));
    ASSERT_EQ(bitmap.UnlockBits(&argb), Ok);

    BitmapData rgb{};
    // Locking for both reading and writing first fills the buffer with the current pixels in the
    // 24-bit layout and carries changes back on unlocking.
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &rgb), Ok);
    EXPECT_EQ(rgb.Stride, 12);  // 9 bytes of pixels, rounded up to a multiple of 4
    BYTE* row1 = static_cast<BYTE*>(rgb.Scan0) + rgb.Stride;
    // Pixel (2, 1) starts 2 * 3 = 6 bytes into the second row, and its bytes come as blue, green,
    // red.
    EXPECT_EQ(std::vector<BYTE>(row1 + 6, row1 + 9), (std::vector<BYTE>{0xCC, 0xBB, 0xAA}));
    row1[0] = 0x01;  // blue of (0,1)
    row1[1] = 0x02;
    row1[2] = 0x03;
    ASSERT_EQ(bitmap.UnlockBits(&rgb), Ok);
    // The 24-bit layout has no alpha, so the pixel comes back opaque. The bytes 01, 02, 03 were
    // blue, green and red, which reads as 030201.
    EXPECT_EQ(Pixel(bitmap, 0, 1), 0xFF030201u);
}

TEST(GdiplusImage, ClonesCopyAreasAndFormatsIndependently) {
    auto source = Quarters(20, 20, false);
    // Columns 10-19 of rows 0-9 are exactly the upper right quarter, so the clone must be blue
    // from its first pixel.
    std::unique_ptr<Bitmap> area(source->Clone(10, 0, 10, 10, PixelFormat24bppRGB));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetPixelFormat(), PixelFormat24bppRGB);
    EXPECT_EQ(area->GetWidth(), 10u);
    EXPECT_EQ(Pixel(*area, 0, 0), 0xFF0000FFu);
    // The area would end at 25 in a picture of 20, and the answer is a null pointer, not a clone
    // cut down to fit.
    EXPECT_EQ(source->Clone(15, 15, 10, 10, PixelFormat32bppARGB), nullptr);

    std::unique_ptr<Image> whole(source->Clone());
    // The source changes after the clone was made. If the two shared pixels, the clone would lose
    // its red here.
    source->SetPixel(0, 0, Color(0xFF123456u));
    EXPECT_EQ(Pixel(*static_cast<Bitmap*>(whole.get()), 0, 0), 0xFFFF0000u);
}

TEST(GdiplusImage, GdiBitmapAndIconConversions) {
    Bitmap source(4, 4, PixelFormat32bppARGB);
    source.SetPixel(0, 0, Color(0x80, 0xFF, 0x00, 0x00));
    source.SetPixel(1, 0, Color(0xFF, 0x00, 0x00, 0xFF));
    HBITMAP hbm = nullptr;
    ASSERT_EQ(source.GetHBITMAP(Color(0, 0, 0, 0), &hbm), Ok);
    GdiBitmap* gdi = platform::detail::BitmapOf(hbm);
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(gdi->image.format(), QImage::Format_ARGB32_Premultiplied);
    // The GDI bitmap keeps the alpha and stores colours multiplied by it: red 255 at alpha 0x80
    // becomes about 255 * 128 / 255 = 128.
    EXPECT_EQ(qAlpha(gdi->image.pixel(0, 0)), 0x80);
    EXPECT_NEAR(qRed(gdi->image.pixel(0, 0)), 0x80, 1);  // premultiplied

    std::unique_ptr<Bitmap> back(Bitmap::FromHBITMAP(hbm, nullptr));
    ASSERT_EQ(back->GetLastStatus(), Ok);
    // On the way back from a GDI bitmap the alpha is ignored, so even the half-transparent pixel
    // reads as opaque. Pixel (1, 0) was opaque from the start and keeps its exact colour.
    EXPECT_EQ(back->GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_EQ(Channel(Pixel(*back, 0, 0), 24), 0xFF);
    EXPECT_EQ(Pixel(*back, 1, 0), 0xFF0000FFu);
    // The handle may be deleted now that every check needing it has run; the variable keeps its
    // old value for the next step.
    EXPECT_TRUE(DeleteObject(hbm));
    Bitmap stale(hbm, nullptr);  // a deleted handle is refused, not followed
    EXPECT_EQ(stale.GetLastStatus(), InvalidParameter);

    // Icons keep their alpha both ways.
    HICON icon = nullptr;
    ASSERT_EQ(source.GetHICON(&icon), Ok);
    std::unique_ptr<Bitmap> fromIcon(Bitmap::FromHICON(icon));
    ASSERT_EQ(fromIcon->GetLastStatus(), Ok);
    EXPECT_EQ(fromIcon->GetWidth(), 4u);
    EXPECT_EQ(Pixel(*fromIcon, 1, 0), 0xFF0000FFu);
    EXPECT_NEAR(Channel(Pixel(*fromIcon, 0, 0), 24), 0x80, 1);
    // Pixel (3, 3) was never set. A new ARGB bitmap starts out transparent, and the icon must
    // preserve that.
    EXPECT_EQ(Channel(Pixel(*fromIcon, 3, 3), 24), 0);
    DestroyIcon(icon);
}

TEST(GdiplusImage, EncoderListNamesThePlatformMimeTypes) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GetImageEncodersSize(&count, &size), Ok);
    // The buffer is sized in bytes as the first call reported, not as count times the struct size,
    // and the second call is given the same two numbers.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GetImageEncoders(count, size, codecs), Ok);
    std::vector<std::wstring> mimes;
    for (UINT i = 0; i < count; ++i)
        mimes.emplace_back(codecs[i].MimeType);
    // The comparison covers the order of the encoders as well as their names.
    EXPECT_EQ(mimes, (std::vector<std::wstring>{L"image/bmp", L"image/jpeg", L"image/gif", L"image/png"}));
    // A size one byte too small is refused outright.
    EXPECT_EQ(GetImageEncoders(count, size - 1, codecs), InvalidParameter);
}

TEST(MemoryStream, GlobalBlockStreamReadsWritesSeeksAndKeepsItsHandle) {
    // A movable block has to be locked to get at its bytes, and it is unlocked again before the
    // stream takes it over.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abcd", 4);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it with the last Release, so the test never
    // frees it itself.
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    char buffer[8] = {};
    ULONG n = 0;
    // Asking for 8 bytes when 4 are left is not an error: the call returns S_FALSE and the count
    // says how many arrived.
    EXPECT_EQ(stream->Read(buffer, 8, &n), S_FALSE);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    LARGE_INTEGER back{};
    // Two bytes back from the end of 4 is position 2, so the write that follows replaces "cd" and
    // then grows the block to 2 + 100000 = 100002 bytes.
    back.QuadPart = -2;
    ULARGE_INTEGER position{};
    ASSERT_EQ(stream->Seek(back, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 2u);
    std::vector<char> big(100000, 'x');
    ASSERT_EQ(stream->Write(big.data(), ULONG(big.size()), &n), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 100002u);

    HGLOBAL current = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &current), S_OK);
    EXPECT_EQ(current, block);  // a movable block keeps its handle as it grows
    const char* data = static_cast<const char*>(GlobalLock(current));
    // The first two letters survive the growth, and the written text starts right behind them.
    EXPECT_EQ(std::string(data, 3), "abx");
    GlobalUnlock(current);

    LARGE_INTEGER before{};
    // A position before the start is refused, unlike the negative distance from the end used
    // above, which landed inside the stream.
    before.QuadPart = -1;
    EXPECT_NE(stream->Seek(before, STREAM_SEEK_SET, nullptr), S_OK);
    stream->Release();
}
