/*
 * Checks the start-up arguments and hands out tokens from one shared counter; the shut-down and
 * unhook calls do nothing.
 */
#include "platform/gdiplus/Startup.h"

#include <atomic>

namespace Gdiplus {

namespace {

// Atomic, so simultaneous callers get different tokens; counting starts at 1.
std::atomic<ULONG_PTR> g_nextToken{1};

Status HookNotification(ULONG_PTR* token) {
    if (token)
        *token = g_nextToken++;
    return Ok;
}
VOID UnhookNotification(ULONG_PTR) {}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2)
        return UnsupportedGdiplusVersion;
    // Without the background thread the caller needs the two hook functions, which are returned
    // through output.
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output) {
        output->NotificationHook = &HookNotification;
        output->NotificationUnhook = &UnhookNotification;
    }
    *token = g_nextToken++;
    return Ok;
}

VOID GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
