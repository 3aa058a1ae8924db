/*
 * Provides do-nothing GUI thread and message-loop functions that return at once with fixed
 * results.
 */
#include "platform/Application.h"

namespace platform {

void InitializeGuiThread() {}
void ShutdownGuiThread() {}
bool IsGuiThread() { return true; }
int RunMessageLoop() { return 0; }
void ProcessPendingMessages() {}
bool PumpMessage(DWORD) { return true; }
void ProcessIncomingSends() {}

}  // namespace platform
