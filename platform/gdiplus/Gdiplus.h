// The GDI+ interface the program's drawing code is written against (namespace Gdiplus), over Qt's image, painter,
// path and image reader/writer classes.
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Types.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Enums.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/ImageAttributes.h"
#include "platform/gdiplus/Imaging.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/Startup.h"
#include "platform/gdiplus/StringFormat.h"
#include "platform/gdiplus/Types.h"
