// The record of one file transfer of a chat window while it waits and runs, and the transfer text a file bubble
// carries as its user data, read back field by field.
#pragma once

#include <memory>
#include <string>

#include "messaging/TCPFileRequest.h"

class TCPFileSession;

struct tagChatFileTransfer {
    int contentType = 'F';  // 'I' picture, 'F' file, 'A' voice, 'V' video, 'M' map thumbnail
    int state = 0;          // 1 upload, 2 download of a file, 4 download of a thumbnail
    std::wstring localPath;
    std::wstring unused;
    std::wstring countryCode;
    int transferId = 0;  // the serial of the bubble that shows the transfer
    TCPFileRequest request;
    TCPFileRequest thumbnailRequest;  // the thumbnail upload of a picture
    int openWhenDone = 0;
    int failedToStart = 0;
    // Copies of a record share its sessions.
    std::shared_ptr<TCPFileSession> session;
    std::shared_ptr<TCPFileSession> thumbnailSession;
};

// The seven fields of a transfer text ("key|name|path|ext|size|state|letter").
struct tagChatTransferText {
    std::wstring fileKey;
    std::wstring name;
    std::wstring path;
    std::wstring extension;
    long size = 0;
    long state = 0;
    long contentType = 0;
};
