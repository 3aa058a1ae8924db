// The toolkit's own connection to the X server, for the few things the toolkit neither tells nor asks it. Included
// only where libxcb is built in (VORBEL_HAVE_XCB and a toolkit with xcb).
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform::detail {

struct FreeX11Reply {
    void operator()(void* reply) const { std::free(reply); }
};
// A reply of the X server, which libxcb hands over to be freed with free().
template <typename T>
using X11Reply = std::unique_ptr<T, FreeX11Reply>;

// The display connection; none when the program does not run on X11.
xcb_connection_t* X11Connection();

}  // namespace platform::detail
