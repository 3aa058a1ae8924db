// The thumbnail of a picture at an exact size, as the skin settings keep them for recently used skins.
#pragma once

#include "platform/gdiplus/Gdiplus.h"

// A new image of the source's thumbnail at exactly width x height (the aspect ratio is not kept), owned by the
// caller. When no thumbnail can be made the image holds no picture and the source keeps the failure status.
Gdiplus::Image* GetImageThumbnail(Gdiplus::Bitmap* source, int width, int height);
