// Handing freed heap memory back to the system. The allocator keeps what a closed window or an ended session freed
// for later use, so without this the process stays at its largest size all day.
#pragma once

namespace platform {

// Has the heap's free pages given back once the GUI thread has finished what it is doing now; any number of calls
// before then cost one trim. Called on the GUI thread after something large went (a window, a session), never per
// message. Without a running application the trim happens at once.
void ReturnFreedMemorySoon();

}  // namespace platform
