// Input-method composition as the window messages of the platform. Qt reports the text being composed (pre-edit)
// and the text committed; the focused window sees the desktop's sequence: WM_IME_STARTCOMPOSITION, one
// WM_IME_COMPOSITION per change (GCS_RESULTSTR for committed text, GCS_COMPSTR for the composition), and
// WM_IME_ENDCOMPOSITION when nothing is being composed any more. The strings are read with
// ImmGetCompositionStringW while the messages are handled. Each message runs as if retrieved from the queue, so
// PreTranslateMessage sees it first.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/windows/Imm.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {

namespace {

// The composition flags the desktop sends with each kind of change.
constexpr LPARAM kCompositionFlags = GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS | GCS_DELTASTART;
constexpr LPARAM kResultFlags = GCS_RESULTSTR | GCS_RESULTCLAUSE;

// Runs one message for the target; false when the target is gone. passed tells whether its default processing went
// to the Qt control.
bool Run(HWND target, UINT message, WPARAM wParam, LPARAM lParam, bool* passed = nullptr) {
    if (!FindLive(target))
        return false;
    MSG msg = MakeMessage(target, message, wParam, lParam);
    const bool toControl = RunMessageForControl(msg);
    if (passed)
        *passed = toControl;
    return FindLive(target) != nullptr;
}

}  // namespace

InputMethodRoute RouteInputMethodEvent(HWND hwnd, const std::wstring& preedit, const std::wstring& commit) {
    InputMethodRoute route;
    const InputMethodRoute gone{true, false, false};
    WindowRecord* rec = FindLive(hwnd);
    if (!rec)
        return gone;
    HWND focus = GetFocus();
    HWND target = focus && FindLive(focus) && TopLevelOf(focus) == TopLevelOf(hwnd) ? focus : hwnd;
    // A control receives the event for itself, whatever the desktop's focus says.
    if (rec->control)
        target = hwnd;
    WindowRecord* t = FindLive(target);
    if (!t)
        return gone;
    if (!t->imeComposing) {
        if (preedit.empty() && commit.empty())
            return route;
        t->imeComposing = true;
        t->imeComposition.clear();
        if (!Run(target, WM_IME_STARTCOMPOSITION, 0, 0))
            return gone;
    }
    if (!commit.empty()) {
        if (!(t = FindLive(target)))
            return gone;
        t->imeResult = commit;
        t->imeComposition.clear();
        if (!Run(target, WM_IME_COMPOSITION, static_cast<WPARAM>(commit.front()), kResultFlags, &route.commitPassed))
            return gone;
    }
    if (!(t = FindLive(target)))
        return gone;
    if (!preedit.empty() || !t->imeComposition.empty()) {
        // A composition that shrinks to nothing (the last letter taken back) is reported as an empty one.
        t->imeComposition = preedit;
        WPARAM last = preedit.empty() ? 0 : static_cast<WPARAM>(preedit.back());
        if (!Run(target, WM_IME_COMPOSITION, last, kCompositionFlags, &route.preeditPassed))
            return gone;
    }
    if (!(t = FindLive(target)))
        return gone;
    if (preedit.empty()) {
        t->imeComposing = false;
        t->imeComposition.clear();
        if (!Run(target, WM_IME_ENDCOMPOSITION, 0, 0))
            return gone;
    }
    return route;
}

}  // namespace platform::detail

using platform::detail::FindLive;
using platform::detail::WindowRecord;

HIMC ImmGetContext(HWND hwnd) {
    return FindLive(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr;
}

BOOL ImmReleaseContext(HWND hwnd, HIMC context) {
    return context && reinterpret_cast<HWND>(context) == hwnd ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes) {
    WindowRecord* rec = FindLive(reinterpret_cast<HWND>(context));
    if (!rec)
        return IMM_ERROR_GENERAL;
    const std::wstring* text = nullptr;
    if (index == GCS_COMPSTR)
        text = &rec->imeComposition;
    if (index == GCS_RESULTSTR)
        text = &rec->imeResult;
    if (!text)
        return IMM_ERROR_NODATA;
    const DWORD bytes = static_cast<DWORD>(text->size() * sizeof(wchar_t));
    if (!buffer || bufferBytes == 0)
        return static_cast<LONG>(bytes);
    // A short buffer receives what fits, in whole characters.
    const DWORD copied = std::min<DWORD>(bytes, bufferBytes - bufferBytes % static_cast<DWORD>(sizeof(wchar_t)));
    std::memcpy(buffer, text->data(), copied);
    return static_cast<LONG>(copied);
}
