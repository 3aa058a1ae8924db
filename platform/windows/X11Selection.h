// Desktop services on X11 announce themselves by owning a selection of the screen they serve: a compositing manager
// "_NET_WM_CM_S0", a notification-area tray "_NET_SYSTEM_TRAY_S0". Asking costs one round trip to the X server.
#pragma once

#include <optional>
#include <string>

namespace platform::detail {

// Whether the selection has an owner; no answer when the program does not run on X11 (or was built without libxcb).
std::optional<bool> X11SelectionOwned(const std::string& selection);

// Whether a window manager runs: it owns "WM_S0", or (as not every one does) it names its own check window on the
// root window, which names itself again (_NET_SUPPORTING_WM_CHECK); no answer as above.
std::optional<bool> X11WindowManagerRuns();

}  // namespace platform::detail
