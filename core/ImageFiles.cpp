/*
 * Recognises picture files by extension or leading bytes and turns pictures into 140-pixel
 * thumbnails or in-memory bitmaps through GDI+. Both thumbnail paths look up their encoder with
 * GetEncoderClsid before saving: the JPEG is encoded into a memory stream and copied to a heap
 * buffer, the PNG is written straight to its file. Nothing is shared between calls, but GDI+ must
 * already be started.
 */
#include "core/ImageFiles.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/ImageFitting.h"
#include "core/PathParts.h"
#include "platform/base/Stream.h"
#include "platform/system/File.h"

using namespace Gdiplus;

bool IsImageFileName(const CString& path) {
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    return extension == L".jpg" || extension == L".jpeg" || extension == L".png";
}

bool GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid) {
    if (!mimeType || !clsid)
        return false;
    UINT count = 0, size = 0;
    if (GetImageEncodersSize(&count, &size) != Ok || count == 0 || size == 0)
        return false;
    // GDI+ packs the strings the entries point to into the same block, behind the array, so size
    // exceeds count entries and the buffer has to outlive the search.
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GetImageEncoders(count, size, encoders) != Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mimeType) == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

int DetectImageFileType(const CString& path) {
    if (!FileExists(path))
        return -1;
    BYTE head[8] = {};
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
            return -1;
        // A file of five bytes ends here with -1, so the comparisons below see eight bytes that
        // were really read.
        if (file.Read(head, sizeof head) < sizeof head)
            return -1;
    } catch (CFileException* error) {
        error->Delete();
        return -1;
    }
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(head, kPng, 8) == 0)
        return 3;
    if (std::memcmp(head, "GIF89a", 6) == 0 || std::memcmp(head, "GIF87a", 6) == 0)
        return 1;
    if (head[0] == 0xFF && head[1] == 0xD8)
        return 2;
    if (head[0] == 'B' && head[1] == 'M')
        return 0;
    return -1;
}

namespace {

// Lets unique_ptr give back a COM reference; a plain delete would bypass the stream's reference
// count.
struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};

}  // namespace

void MakeJpegThumbnailBytes(const CString& path, BYTE** bytes, DWORD* length) {
    if (!bytes || !length)
        return;
    *bytes = nullptr;
    *length = 0;
    // Decoded no larger than the thumbnail needs: a photo of many megapixels then costs a fraction of its full decode.
    std::unique_ptr<Image> picture(Image::FromFileToCover(path.GetString(), 140, 140));
    if (!picture || picture->GetLastStatus() != Ok)
        return;
    std::unique_ptr<Image> thumbnail(picture->GetThumbnailImage(140, 140, nullptr, nullptr));
    CLSID jpeg;
    if (!thumbnail || thumbnail->GetLastStatus() != Ok || !GetEncoderClsid(L"image/jpeg", &jpeg))
        return;

    IStream* raw = nullptr;
    // TRUE ties the memory block to the stream, so the last Release frees both, whichever return
    // below is taken.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &raw) != S_OK || !raw)
        return;
    std::unique_ptr<IStream, StreamRelease> stream(raw);
    ULONG quality = 100;
    EncoderParameters params;
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    // GDI+ gets the address, not the number, so quality has to stay alive until Save returns.
    params.Parameter[0].Value = &quality;
    if (thumbnail->Save(stream.get(), &jpeg, &params) != Ok)
        return;

    STATSTG stat{};
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK)
        throw std::runtime_error("Failed to get the size of the stream!");
    const ULONGLONG size = stat.cbSize.QuadPart;
    if (size == 0 || size > 0xFFFFFFFFu)
        return;
    LARGE_INTEGER start{};
    // Save leaves the position behind the last byte written; without the rewind Read would find
    // nothing left.
    if (stream->Seek(start, STREAM_SEEK_SET, nullptr) != S_OK)
        return;
    std::unique_ptr<BYTE[]> copy(new BYTE[size]);
    ULONG read = 0;
    if (stream->Read(copy.get(), ULONG(size), &read) != S_OK || read != size)
        return;
    *bytes = copy.release();
    *length = DWORD(size);
}

bool SavePngThumbnail(const CString& path, Image* image) {
    // With equal limits the longer side becomes 140: 1000 x 500 gives 140 x 70. A null image comes
    // back as null and ends in false.
    std::unique_ptr<Bitmap> scaled(ScaleImageToFit(image, 140, 140));
    CLSID png;
    if (!scaled || scaled->GetLastStatus() != Ok || !GetEncoderClsid(L"image/png", &png))
        return false;
    return scaled->Save(path.GetString(), &png) == Ok;
}

bool MakePngThumbnailFile(const CString& sourcePath, const CString& targetPath) {
    Image picture(sourcePath.GetString(), FALSE);
    if (picture.GetLastStatus() != Ok)
        return false;
    return SavePngThumbnail(targetPath, &picture);
}

std::unique_ptr<Bitmap> DecodePictureBytes(const std::vector<char>& bytes) {
    if (bytes.empty())
        return nullptr;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>(stream);
    // The bitmap holds its own reference and may read the stream later, so only this function's
    // reference is dropped here.
    stream->Release();
    if (bitmap->GetLastStatus() != Ok || bitmap->GetWidth() == 0)
        return nullptr;
    return bitmap;
}
