// The image and shell utilities in one include: rounded profile pictures, fitting and thumbnails, picture files,
// colours, rounded rectangles, outlined and measured text, and file icons.
#pragma once

#include "core/FileIcon.h"
#include "core/ImageColors.h"
#include "core/ImageFiles.h"
#include "core/ImageFitting.h"
#include "core/ProfilePhoto.h"
#include "core/RoundRect.h"
#include "core/TextDrawing.h"
