// What a TCP session reports, on its own I/O thread: bytes received, connected, closed by the peer, failed.
#pragma once

#include <string>
#include <vector>

class TCPSession;

class ITCPSessionEventDispatcher {
public:
    virtual void onReceive(TCPSession* session, const std::vector<char>& bytes) = 0;
    virtual void onConnected(TCPSession* session) = 0;
    virtual void onClosed(TCPSession* session) = 0;
    virtual void onError(TCPSession* session, int type, int code, const std::string& message) = 0;

protected:
    ~ITCPSessionEventDispatcher() = default;
};
