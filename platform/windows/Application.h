// The GUI thread and its message loop: set up once by the program (or a test's main) after the application object
// exists, torn down before it goes.
#pragma once

#include "platform/base/Win32Types.h"

namespace platform {

// Before the toolkit starts: with no session bus from the desktop (no address, no bus socket in the runtime folder),
// the bus library is told there is none, so that nothing asking for the bus makes it run a bus launcher of its own
// (which holds up the first window and would serve no desktop).
void KeepOffUnstartedSessionBus();
// Makes the calling thread the GUI thread: windows, timers and the message queue live there.
void InitializeGuiThread();
// Releases every pending cross-thread send and destroys the windows that are left.
void ShutdownGuiThread();
bool IsGuiThread();

// Runs the message loop until PostQuitMessage; returns the exit code it carried.
int RunMessageLoop();
// Handles whatever is waiting (posted messages, input, timers, cross-thread sends) without blocking.
void ProcessPendingMessages();
// Waits up to timeoutMs for something to happen, then handles it. Returns false when WM_QUIT was seen.
bool PumpMessage(DWORD timeoutMs = 0xFFFFFFFF);
// Handles cross-thread sends only, so a GUI thread that waits for a worker cannot deadlock with it.
void ProcessIncomingSends();

}  // namespace platform
