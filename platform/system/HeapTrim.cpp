/*
 * Merges repeated requests into one heap trim run from the event loop.
 */
#include "platform/system/HeapTrim.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

bool g_trimPending = false;

void TrimHeap() {
    g_trimPending = false;
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace

void ReturnFreedMemorySoon() {
    if (g_trimPending)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        TrimHeap();
        return;
    }
    g_trimPending = true;
    // The zero timer fires only after control returns to the event loop, so frees still under way
    // are included.
    QTimer::singleShot(0, app, &TrimHeap);
}

}  // namespace platform
