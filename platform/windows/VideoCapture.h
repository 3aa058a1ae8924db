// Webcam capture in the shape of the desktop's capture-window interface: a driver list (indices 0 to 9), a child
// capture window that shows a device's live picture, and the WM_CAP_ messages that connect it, preview and save the
// current frame. The devices are the desktop's cameras; a machine without one lists no driver. Tests put a fake
// device in place of the desktop's list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Win32Types.h"

#define WM_CAP_START 0x0400
#define WM_CAP_DRIVER_CONNECT (WM_CAP_START + 10)
#define WM_CAP_DRIVER_DISCONNECT (WM_CAP_START + 11)
#define WM_CAP_DRIVER_GET_CAPS (WM_CAP_START + 14)
#define WM_CAP_FILE_SAVEDIBW (WM_CAP_START + 125)
#define WM_CAP_SET_OVERLAY (WM_CAP_START + 51)
#define WM_CAP_SET_PREVIEW (WM_CAP_START + 50)
#define WM_CAP_SET_PREVIEWRATE (WM_CAP_START + 52)
#define WM_CAP_SET_SCALE (WM_CAP_START + 53)

// What a connected driver can do; the capture window fills it for WM_CAP_DRIVER_GET_CAPS (wParam = its size).
struct CAPDRIVERCAPS {
    UINT wDeviceIndex;
    BOOL fHasOverlay;
    BOOL fHasDlgVideoSource;
    BOOL fHasDlgVideoFormat;
    BOOL fHasDlgVideoDisplay;
    BOOL fCaptureInitialized;
    BOOL fDriverSuppliesPalettes;
    HANDLE hVideoIn;
    HANDLE hVideoOut;
    HANDLE hVideoExtIn;
    HANDLE hVideoExtOut;
};

// The description of capture driver index (0 to 9) into name (nameChars wide characters, cut to fit and always
// terminated) and an empty version; FALSE when no such driver exists.
BOOL capGetDriverDescriptionW(WORD index, LPWSTR name, int nameChars, LPWSTR version, int versionChars);
// A capture window: a child window (style WS_CHILD, usually WS_VISIBLE) of parent that shows nothing until a driver
// is connected and its preview started. Null without a parent window.
HWND capCreateCaptureWindowW(LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent, int id);

namespace platform {

// A device for tests: it reports description and delivers picture (32-bit ARGB, row by row, width x height) as
// every frame. opens says whether connecting succeeds (false: a device another program holds).
struct FakeCaptureDevice {
    std::wstring description;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> picture;
    bool opens = true;
};

// Puts these devices in place of the desktop's cameras for every later capGetDriverDescriptionW and
// WM_CAP_DRIVER_CONNECT; an empty list stands for a machine without a camera. Undone by ResetCaptureDevices.
void SetFakeCaptureDevices(std::vector<FakeCaptureDevice> devices);
void ResetCaptureDevices();

}  // namespace platform
