// One file transfer of a chat window while it waits and runs, and the short text that a file bubble carries as its
// user data. The text has a fixed form of seven '|'-separated fields; the fields themselves are kept whole in a
// tagChatTransferText, which is what the window acts on (see BubbleFileTable.h).
#pragma once

#include <memory>
#include <string>

#include "messaging/TCPFileRequest.h"

class TCPFileSession;

// Values of tagChatFileTransfer::state and of the state field of the transfer text.
inline constexpr int kTransferUpload = 1;
inline constexpr int kTransferUploadOther = 3;  // treated as an upload by the cancel command; never written
inline constexpr int kTransferDownload = 2;
inline constexpr int kTransferThumbnail = 4;

struct tagChatFileTransfer {
    int contentType = 'F';   // 'I' picture, 'F' file, 'A' voice, 'V' video, 'M' map thumbnail
    int state = 0;           // 1 upload, 2 download of a file, 4 download of a thumbnail
    std::wstring localPath;  // upload: the source file; download: the target file
    std::wstring unused;
    std::wstring countryCode;  // selects the server-list entry
    int transferId = 0;        // the serial of the bubble that shows the transfer
    TCPFileRequest request;
    TCPFileRequest thumbnailRequest;  // the thumbnail upload of a picture
    int openWhenDone = 0;
    int failedToStart = 0;
    // An upload of a picture whose thumbnail is still being made: it starts once the thumbnail is there.
    int thumbnailPending = 0;
    // Copies of a record share its sessions (and the request's memory block), so a list may move its records freely.
    std::shared_ptr<TCPFileSession> session;
    std::shared_ptr<TCPFileSession> thumbnailSession;
};

// The seven fields of a transfer text ("key|name|path|ext|size|state|letter").
struct tagChatTransferText {
    std::wstring fileKey;  // empty once the file is on disk
    std::wstring name;     // the sender's (or own) display name
    std::wstring path;     // the sent name without extension, or the full local path
    std::wstring extension;
    long size = 0;  // bytes; seconds for a voice message
    long state = 0;
    long contentType = 0;

    bool operator==(const tagChatTransferText&) const = default;
};

// "key|name|path|extension|size|state|letter". A '|' inside a text field is written as U+FF5C, which looks the same,
// so a name or path from outside can never add a field: the text always splits back into the same seven fields.
std::wstring FormatTransferText(const std::wstring& fileKey, const std::wstring& name, const std::wstring& path,
                                const std::wstring& extension, long size, long state, long contentType);
std::wstring FormatTransferText(const tagChatTransferText& fields);

// Splits a transfer text at its first six '|'; a missing field reads as empty text or 0, numbers are read from their
// leading decimal digits (0 when there are none, clamped to the int range).
tagChatTransferText SplitTransferText(const std::wstring& text);
