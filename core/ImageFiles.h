// Picture files: telling their type from their first bytes, the encoders to save them with, and the thumbnails that
// travel with pictures sent in chats and with profile photos.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/base/String.h"

// True for the extensions (any letter case) jpg, jpeg and png.
bool IsImageFileName(const CString& path);
// The class id of the encoder of the MIME type ("image/jpeg", "image/png"); false when there is none.
bool GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid);
// 3 PNG, 1 GIF (87a or 89a), 2 JPEG, 0 BMP, by the first eight bytes; -1 for a file that is missing, shorter than
// eight bytes, unreadable or of another type.
int DetectImageFileType(const CString& path);
// A 140 x 140 JPEG (quality 100) of the picture in the file, stretched to that size, in a new buffer the caller
// frees with delete[]; buffer null and length 0 when the picture cannot be read or encoded. Throws
// std::runtime_error when the encoded size cannot be read back.
void MakeJpegThumbnailBytes(const CString& path, BYTE** bytes, DWORD* length);
// Saves the image scaled to 140 pixels along its longer side (ScaleImageToFit) as PNG; true when it was written.
bool SavePngThumbnail(const CString& path, Gdiplus::Image* image);
// The same for the picture in a file.
bool MakePngThumbnailFile(const CString& sourcePath, const CString& targetPath);
// The picture held by the bytes (a whole file read into memory), or null when they hold none.
std::unique_ptr<Gdiplus::Bitmap> DecodePictureBytes(const std::vector<char>& bytes);
