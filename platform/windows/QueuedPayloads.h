// Freeing what a window's queue still holds: a message that carries a heap payload is freed by its receiver, also
// when the receiver goes first, so a window empties its queue of such messages as it is destroyed.
#pragma once

#include "platform/windows/WinUser.h"

namespace platform {

// Removes every message of the given kind still queued for the window and hands each to release, which frees its
// payload without acting on it.
template <class Release>
void DiscardQueued(HWND hwnd, UINT message, Release release) {
    MSG queued;
    while (::PeekMessageW(&queued, hwnd, message, message, PM_REMOVE))
        release(queued);
}

}  // namespace platform
