// The crash handler: when the program dies of a fatal signal it writes a report (application, version, signal and
// back trace) into the application-data folder, then lets the signal end the process as it would have.
#pragma once

namespace CrashHandler {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. Reports are named
// "crash-<seconds since 1970>-<process id>.txt"; of older ones at most maxReports - 1 are kept, so with the next
// report there are at most maxReports. The platform tag goes into the report as given. True when installed.
bool Install(const char* applicationName, const char* versionText, const char* platformTag, int maxReports);

}  // namespace CrashHandler
