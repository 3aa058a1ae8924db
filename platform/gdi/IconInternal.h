// Inside the platform layer only: what an HICON / HCURSOR is.
#pragma once

#include <QCursor>
#include <QImage>

#include "platform/base/Win32Types.h"

struct HICON__ {
    QImage image;         // the picture (ARGB); empty for system cursors
    QCursor cursor;       // what the mouse shows when this is a cursor
    bool isCursor = false;
    bool shared = false;  // loaded system or resource objects are never destroyed
    int hotX = 0;
    int hotY = 0;
};

namespace platform::detail {
// A new icon from an image; the caller owns it (DestroyIcon).
HICON CreateIconFromImage(const QImage& image, bool isCursor = false, int hotX = 0, int hotY = 0);
}  // namespace platform::detail
