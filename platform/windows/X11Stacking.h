// Stacking of top-level windows on an X11 desktop, told to and asked of the X server directly: the toolkit changes a
// window's "stays on top" state only by making a new native window, and does not say how its windows are stacked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::detail {

// Tells the window manager whether the native top-level window stays above the others: a request to the window
// manager while the window is mapped, the window's own state property while it is withdrawn (read when it is mapped).
// False when the program does not run on X11.
bool X11SetStaysAbove(std::uintptr_t window, bool above, bool mapped);

// For each native top-level window, its place in the display's stacking order (a larger number is higher; -1 when the
// window is not on the display); no answer when the program does not run on X11.
std::optional<std::vector<int>> X11StackingRanks(const std::vector<std::uintptr_t>& windows);

}  // namespace platform::detail
