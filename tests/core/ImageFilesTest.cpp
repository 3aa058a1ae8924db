// Picture files: sniffing their type from the first bytes, encoders, and the JPEG and PNG thumbnails made from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/ImageFiles.h"
#include "tests/core/ImageTestSupport.h"
#include "tests/support/TempHome.h"

using namespace Gdiplus;
using namespace gdiplus_test;
using namespace image_test;

namespace {

// Binary mode keeps line-end bytes unchanged, and the string's own length lets zero bytes through.
// The temporary stream closes at the end of the statement, so the file is complete before a caller
// reads it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The results are 0 for BMP, 1 for GIF, 2 for JPEG, 3 for PNG and -1 for anything else. The
// handmade files have no extension, so only their bytes can decide.
TEST(ImageFiles, DetectImageFileTypeByTheFirstEightBytes) {
    TempHome home;
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    // Signatures holding zero bytes are given with a length, or the literal would be cut at the
    // first zero. The failing rows sit close to the passing ones: seven of the eight PNG bytes, a
    // PNG signature with only its last byte changed, and a GIF version one digit off.
    const Case cases[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 3},
        {"gif89", std::string("GIF89a\x01\x00", 8), 1},
        {"gif87", std::string("GIF87a\0\0", 8), 1},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), 2},
        {"bmp", "BM123456", 0},
        {"five bytes", "GIF89", -1},
        {"seven png bytes", "\x89PNG\r\n\x1a", -1},
        {"png signature broken at the end", "\x89PNG\r\n\x1a\x0b", -1},
        {"garbage", "hello, world", -1},
        {"gif of another version", "GIF88a\0\0", -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        const auto path = home.Root() / c.name;
        WriteBytes(path, c.bytes);
        EXPECT_EQ(DetectImageFileType(path.wstring().c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(DetectImageFileType((home.Root() / "missing").wstring().c_str()), -1);
    EXPECT_EQ(DetectImageFileType(home.Root().wstring().c_str()), -1);  // a folder

    // Files the encoders write are recognised for what they are.
    auto picture = Quarters(16, 16);
    struct Encoded {
        const wchar_t* mime;
        const char* name;
        int expected;
    };
    const Encoded encoded[] = {{L"image/png", "q.png", 3},
                               {L"image/jpeg", "q.jpg", 2},
                               {L"image/gif", "q.gif", 1},
                               {L"image/bmp", "q.bmp", 0}};
    // Ties the numbers to real encoder output, so the signatures above are not the only evidence.
    for (const Encoded& e : encoded) {
        Save(*picture, home.Root() / e.name, e.mime);
        EXPECT_EQ(DetectImageFileType((home.Root() / e.name).wstring().c_str()), e.expected) << e.name;
    }
}

TEST(ImageFiles, ImageFileNamesAndEncoders) {
    struct Case {
        const wchar_t* path;
        bool expected;
    };
    // Only the last extension counts, in any letter case, and it needs its dot: "a.jpg.txt", "jpg"
    // and "folder.png/a" all fail. GIF and BMP names are refused too, although DetectImageFileType
    // knows both formats.
    const Case cases[] = {
        {L"PHOTO.JPG", true},
        {L"a.jpeg", true},
        {L"/home/u/b.Png", true},
        {L"a.gif", false},
        {L"a.jpg.txt", false},
        {L"jpg", false},
        {L"", false},
        {L"a.bmp", false},
        {L"folder.png/a", false},
        {L"archive.tar.jpeg", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsImageFileName(c.path), c.expected) << c.path;

    CLSID clsid{};
    EXPECT_TRUE(GetEncoderClsid(L"image/jpeg", &clsid));
    EXPECT_EQ(clsid, EncoderClsid(L"image/jpeg"));
    EXPECT_TRUE(GetEncoderClsid(L"image/png", &clsid));
    EXPECT_EQ(clsid, EncoderClsid(L"image/png"));
    // An unknown type and a null type are both reported by the return value, so callers must check
    // it before using the CLSID.
    EXPECT_FALSE(GetEncoderClsid(L"image/x-none", &clsid));
    EXPECT_FALSE(GetEncoderClsid(nullptr, &clsid));
}

TEST(ImageFiles, JpegThumbnailBytesAreA140SquareJpeg) {
    TempHome home;
    const auto source = home.Root() / "photo.png";
    auto picture = Quarters(300, 200);
    Save(*picture, source, L"image/png");

    BYTE* bytes = nullptr;
    DWORD length = 0;
    MakeJpegThumbnailBytes(source.wstring().c_str(), &bytes, &length);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GT(length, 2u);
    // The array belongs to the caller and is freed with delete[]. Holding it here also lets bytes
    // be reused for the panorama below without losing this first array.
    std::unique_ptr<BYTE[]> owned(bytes);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    IStream* stream = SHCreateMemStream(bytes, length);
    ASSERT_NE(stream, nullptr);
    Bitmap thumbnail(stream);
    stream->Release();
    ASSERT_EQ(thumbnail.GetLastStatus(), Ok);
    GUID format{};
    thumbnail.GetRawFormat(&format);
    EXPECT_EQ(format, ImageFormatJPEG);
    // Stretched to the square: the proportions are not kept.
    EXPECT_EQ(thumbnail.GetWidth(), 140u);
    EXPECT_EQ(thumbnail.GetHeight(), 140u);
    SaveGrab(thumbnail, "jpeg_thumbnail.png");
    // The samples lie in the middle of each quarter, 140 / 4 = 35 and 3 * 140 / 4 = 105, away from
    // the blurred borders. The tolerance of 24 leaves room for JPEG loss.
    EXPECT_TRUE(Near(Pixel(thumbnail, 35, 35), 0xFFFF0000u, 24));
    EXPECT_TRUE(Near(Pixel(thumbnail, 35, 105), 0xFF00FF00u, 24));
    EXPECT_TRUE(Near(Pixel(thumbnail, 105, 35), 0xFF0000FFu, 24));
    EXPECT_TRUE(Near(Pixel(thumbnail, 105, 105), 0xFFFFFF00u, 24));

    // A panorama wider than any picture decoded whole may be: read at the thumbnail's size, it still gives one.
    {
        Bitmap panorama(17000, 1000, PixelFormat24bppRGB);
        Save(panorama, home.Root() / "panorama.jpg", L"image/jpeg");
    }
    MakeJpegThumbnailBytes((home.Root() / "panorama.jpg").wstring().c_str(), &bytes, &length);
    EXPECT_NE(bytes, nullptr) << "panorama";
    // The check above does not stop the test, so bytes may be null here, which delete[] accepts.
    delete[] bytes;

    // Files that are no pictures give no bytes.
    WriteBytes(home.Root() / "broken.jpg", "\xFF\xD8 not really");
    for (const char* name : {"missing.png", "broken.jpg"}) {
        // Deliberately wrong starting values: the checks pass only if a failing call itself sets
        // both outputs to null and zero. This pointer must never be read or freed.
        bytes = reinterpret_cast<BYTE*>(1);
        length = 7;
        MakeJpegThumbnailBytes((home.Root() / name).wstring().c_str(), &bytes, &length);
        EXPECT_EQ(bytes, nullptr) << name;
        EXPECT_EQ(length, 0u) << name;
    }
}

// The longer side becomes 140 and the other follows in proportion with its fraction dropped,
// unlike the stretched square of the JPEG thumbnails.
TEST(ImageFiles, PngThumbnailsFitIn140Pixels) {
    TempHome home;
    auto wide = Quarters(300, 200);
    const auto wideThumb = home.Root() / "wide.png";
    ASSERT_TRUE(SavePngThumbnail(wideThumb.wstring().c_str(), wide.get()));
    Bitmap wideLoaded(wideThumb.wstring().c_str());
    ASSERT_EQ(wideLoaded.GetLastStatus(), Ok);
    EXPECT_EQ(wideLoaded.GetWidth(), 140u);
    EXPECT_EQ(wideLoaded.GetHeight(), 93u);  // 140 * 200 / 300, cut
    EXPECT_EQ(DetectImageFileType(wideThumb.wstring().c_str()), 3);

    const auto tallSource = home.Root() / "tall.jpg";
    Save(*Quarters(100, 300), tallSource, L"image/jpeg");
    // The target name has no extension, so writing the PNG must not depend on one.
    const auto tallThumb = home.Root() / "MyProfile";
    ASSERT_TRUE(MakePngThumbnailFile(tallSource.wstring().c_str(), tallThumb.wstring().c_str()));
    Bitmap tallLoaded(tallThumb.wstring().c_str());
    EXPECT_EQ(tallLoaded.GetWidth(), 46u);  // 140 * 100 / 300, cut
    EXPECT_EQ(tallLoaded.GetHeight(), 140u);
    // Again the middles of two opposite quarters: 46 / 4 and 3 * 46 / 4 are cut to 11 and 34
    // across, with 35 and 105 down. The tolerance is needed because the source is a JPEG.
    EXPECT_TRUE(Near(Pixel(tallLoaded, 11, 35), 0xFFFF0000u, 24));
    EXPECT_TRUE(Near(Pixel(tallLoaded, 34, 105), 0xFFFFFF00u, 24));

    // Nothing to read, nothing written; a target that cannot be written is a failure.
    const auto none = home.Root() / "none.png";
    EXPECT_FALSE(MakePngThumbnailFile((home.Root() / "missing.jpg").wstring().c_str(), none.wstring().c_str()));
    // A failed read must not leave even an empty file at the target, where it could pass for a
    // finished thumbnail.
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_FALSE(SavePngThumbnail(none.wstring().c_str(), nullptr));
    // The picture is the one saved successfully above, so only the missing folder can cause this
    // failure; the call does not create folders.
    EXPECT_FALSE(SavePngThumbnail((home.Root() / "no/such/folder.png").wstring().c_str(), wide.get()));
}

}  // namespace
