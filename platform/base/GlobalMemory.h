// Global memory blocks (GlobalAlloc and friends), as used to hand byte buffers to streams and the clipboard.
// A fixed block's handle is its memory, as on the desktop platform; a movable block's handle stays the same when
// the block grows, and GlobalLock gives its current memory.
#pragma once

#include <cstddef>

#include "platform/base/Win32Types.h"

using SIZE_T = std::size_t;

#ifndef GMEM_FIXED
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#endif

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block; a movable block keeps its handle, a fixed block gets a new one. Null when it fails.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Returns null on success and the handle when it is not a block.
HGLOBAL GlobalFree(HGLOBAL block);
