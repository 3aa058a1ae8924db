// The taskbar's progress display of a window (ITaskbarList3), sent to the desktop as the LauncherEntry D-Bus signal
// that task managers and docks show on the program's launcher: normal and paused states show the bar with the
// value, the error state shows it and asks for attention, no progress hides it; docks have no indeterminate bar, so
// that shows an empty one. The last state of each window is kept and can be read back.
#pragma once

#include <string>

#include "platform/base/Guid.h"
#include "platform/base/Stream.h"
#include "platform/base/Win32Types.h"

enum TBPFLAG {
    TBPF_NOPROGRESS = 0,
    TBPF_INDETERMINATE = 0x1,
    TBPF_NORMAL = 0x2,
    TBPF_ERROR = 0x4,
    TBPF_PAUSED = 0x8,
};

inline constexpr CLSID CLSID_TaskbarList = {
    0x56FDF344, 0xFD6D, 0x11d0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
inline constexpr IID IID_ITaskbarList3 = {0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};

struct ITaskbarList3 : IUnknown {
    virtual HRESULT HrInit() = 0;
    virtual HRESULT SetProgressValue(HWND hwnd, ULONGLONG completed, ULONGLONG total) = 0;
    virtual HRESULT SetProgressState(HWND hwnd, TBPFLAG flags) = 0;
};

namespace platform {

struct TaskbarProgress {
    TBPFLAG state = TBPF_NOPROGRESS;
    ULONGLONG completed = 0;
    ULONGLONG total = 0;
};

// The window's last progress as the program set it (no progress when it never set one).
TaskbarProgress GetTaskbarProgress(HWND hwnd);
// The launcher the signal names: "application://" + the program's desktop-entry file name.
std::wstring LauncherUri();
// The object path the signal is sent from.
inline constexpr char kLauncherEntryPath[] = "/com/quillfen/vorbel/LauncherEntry";

}  // namespace platform
