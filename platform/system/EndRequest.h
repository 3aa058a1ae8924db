// The requests to end the program that arrive as signals: TERM (the desktop session ends, a service manager stops
// the program), INT (Ctrl+C in a terminal) and HUP (the terminal went away). Instead of dying with documents unsaved,
// the program hears of them on the GUI thread and ends as its exit command does.
#pragma once

#include <functional>

namespace platform {

// Installs the handler for TERM, INT and HUP; the function then runs on the GUI thread once per request. A second
// request while the first is still being handled ends the process at once, so a program that does not end can
// still be stopped. Needs a running application object; false when nothing could be installed.
bool OnEndRequest(std::function<void()> handler);

}  // namespace platform
