// The description of one file transfer: what moves in which direction, where it lives locally, what the file server
// calls it, where that server is, and who hears about the progress. A session keeps its own copy and fills in the
// size and the count of bytes moved.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ITCPFileSessionEventDispatcher;

struct TCPFileRequest {
    static constexpr int kUploadFile = 0;
    static constexpr int kDownloadFile = 1;
    static constexpr int kUploadMemory = 2;
    static constexpr int kDownloadMemory = 3;

    int mode = kUploadFile;
    std::wstring localFolder;    // ends with a separator
    std::string fileKey;         // the server's name of the file, sent as it is
    std::wstring localFileName;  // empty: a safe name made from the file key
    std::string host;
    std::string port;  // decimal text
    // Upload from a file: set by the session to the file's length. Upload from memory: given by the caller.
    // Downloads: the size the server announced.
    int size = 0;
    // Upload from memory: the bytes to send. Download to memory: the received bytes (allocated by the session).
    std::shared_ptr<std::vector<char>> memoryBlock;
    std::string uploadPrefix;                              // replaces "s" in the request line when not empty
    std::string downloadPrefix;                            // replaces "g" in the request line when not empty
    void* userData = nullptr;                              // the caller's own record; only carried
    ITCPFileSessionEventDispatcher* dispatcher = nullptr;  // may be null: no events
    int transferred = 0;
    // A download into a file takes a free name beside what exists. Only the program's own cache files, which nobody
    // else writes, set this: the complete file then replaces the one of its name (still atomically).
    bool replaceExisting = false;

    bool IsDownload() const { return mode == kDownloadFile || mode == kDownloadMemory; }
};
