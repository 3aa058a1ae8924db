#include "platform/windows/Dwm.h"

#include "platform/windows/X11Selection.h"

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled)
        return E_INVALIDARG;
    *enabled = TRUE;
    // Off X11 (or without a way to ask) every desktop counts as composing.
    if (const std::optional<bool> composed = platform::detail::X11SelectionOwned("_NET_WM_CM_S0"))
        *enabled = *composed ? TRUE : FALSE;
    return S_OK;
}
