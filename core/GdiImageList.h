// CGdiImageList: a small holder of images the bubble list keeps. It lends out the images it holds and does not
// delete them.
#pragma once

#include <vector>

#include "platform/gdiplus/Gdiplus.h"

class CGdiImageList {
public:
    CGdiImageList() = default;
    virtual ~CGdiImageList() { m_images.clear(); }

    std::vector<Gdiplus::Image*> m_images;
};
