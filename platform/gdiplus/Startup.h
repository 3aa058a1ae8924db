// Start-up and shut-down of the GDI+ interface. Nothing needs starting here; the calls hand out tokens so code
// written for the platform runs unchanged, and may be made before the application object exists.
#pragma once

#include "platform/gdiplus/Enums.h"

namespace Gdiplus {

using DebugEventProc = VOID (*)(DebugEventLevel level, CHAR* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = VOID (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1),
          DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
    UINT GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// Fails with UnsupportedGdiplusVersion for a version other than 1 or 2, and InvalidParameter without a token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
VOID GdiplusShutdown(ULONG_PTR token);

}  // namespace Gdiplus
