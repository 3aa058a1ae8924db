// The transfers of one direction of a chat window (its upload list or its download list), in the order they were
// queued. Records are found by the serial of their bubble or by their session; a record's address stays valid until
// it is removed, so a caller may hold it across appends and removals of other records.
#pragma once

#include <cstddef>
#include <list>

#include "chat/ChatFileTransfer.h"

class CChatTransferList {
public:
    using Records = std::list<tagChatFileTransfer>;

    // Copies the record to the end of the list and returns the copy.
    tagChatFileTransfer& Append(const tagChatFileTransfer& record);

    // The first record with this transfer id, or null.
    tagChatFileTransfer* FindBySerial(int transferId);
    // The first record with this transfer id whose first session exists (the transfer has started), or null.
    tagChatFileTransfer* FindStartedBySerial(int transferId);
    // The record whose first or second session is this one, or null. Sessions are compared by address only, so an
    // event of a session that no record holds any more finds nothing.
    tagChatFileTransfer* FindBySession(const TCPFileSession* session);
    // True when the session is the first session of a file upload or a file download: its progress moves a bar.
    // A thumbnail's session, a picture's thumbnail upload and an unknown session never do.
    bool IsProgressSession(const TCPFileSession* session) const;

    // Removes the record (an address this list gave); the others keep their order. False when it is not here.
    bool Remove(const tagChatFileTransfer* record);
    // Removes every record whose failed-to-start flag is set; returns how many went.
    std::size_t PurgeFailed();

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    Records::iterator begin() { return m_records.begin(); }
    Records::iterator end() { return m_records.end(); }
    Records::const_iterator begin() const { return m_records.begin(); }
    Records::const_iterator end() const { return m_records.end(); }

private:
    Records m_records;
};
