// The failure a connection reports: what failed (resolve, connect, write, read, or a file-transfer step), the
// system's error number and its text. Carried as a heap record from a connection's I/O thread to the UI thread.
#pragma once

#include <cstdint>
#include <string>

struct SessionErrorRecord {
    int type = 0;
    int code = 0;
    std::string message;
    std::uint64_t sessionId = 0;  // the id of the TCP session or file transfer that failed; 0 when not known
};
