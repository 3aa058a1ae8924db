// What a file transfer reports, on its own I/O thread: progress, completion and failure (types 1 resolve, 2 connect
// or acknowledgement, 3 write, 4 read, 6 refused by the file server, 7 local file write).
#pragma once

#include <string>

class TCPFileSession;
struct TCPFileRequest;

class ITCPFileSessionEventDispatcher {
public:
    virtual void onProgress(TCPFileSession* session, const TCPFileRequest& request, int transferred, int size) = 0;
    virtual void onCompleted(TCPFileSession* session, const TCPFileRequest& request) = 0;
    virtual void onError(TCPFileSession* session, int type, int code, const std::string& message) = 0;
    virtual ~ITCPFileSessionEventDispatcher() = default;
};
