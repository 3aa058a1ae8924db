// What each file bubble of a chat window stands for, by bubble serial: the fields of its transfer text, kept whole.
// The bubble list also carries the text form, but that is only a display of these fields; the link commands read
// the table, so the file a command opens, saves or shows is always one this window recorded itself.
#pragma once

#include <map>
#include <string>

#include "chat/ChatFileTransfer.h"

class CBubbleFileTable {
public:
    void Set(int serial, const tagChatTransferText& fields);
    // The bubble's fields; empty texts and zeros when the bubble has none (as for a bubble without user data).
    tagChatTransferText Get(int serial) const;
    bool Contains(int serial) const;
    void Remove(int serial);
    void Clear();

    // The serial of the bubble whose downloaded file (on disk: empty file key, download state) is at this full
    // path; 0 when no bubble of this window holds it. Paths are compared exactly.
    int FindDownloadedFile(const std::wstring& path) const;

private:
    std::map<int, tagChatTransferText> m_fields;
};
