/*
 * Keeps file transfer records in a linked list and finds them by transfer id or session. The
 * pointers handed out stay valid while other records come and go, but dangle once their own record
 * is removed.
 */
#include "chat/ChatTransferList.h"

tagChatFileTransfer& CChatTransferList::Append(const tagChatFileTransfer& record) {
    return m_records.emplace_back(record);
}

tagChatFileTransfer* CChatTransferList::FindBySerial(int transferId) {
    for (tagChatFileTransfer& record : m_records) {
        if (record.transferId == transferId)
            return &record;
    }
    return nullptr;
}

tagChatFileTransfer* CChatTransferList::FindStartedBySerial(int transferId) {
    for (tagChatFileTransfer& record : m_records) {
        // A record without a session is passed over, and the search goes on to later ones with the
        // same id.
        if (record.transferId == transferId && record.session)
            return &record;
    }
    return nullptr;
}

tagChatFileTransfer* CChatTransferList::FindBySession(const TCPFileSession* session) {
    // Null would otherwise match a record whose session is unset.
    if (!session)
        return nullptr;
    for (tagChatFileTransfer& record : m_records) {
        if (record.session.get() == session || record.thumbnailSession.get() == session)
            return &record;
    }
    return nullptr;
}

bool CChatTransferList::IsProgressSession(const TCPFileSession* session) const {
    if (!session)
        return false;
    for (const tagChatFileTransfer& record : m_records) {
        // Only the main session counts here; a thumbnail session gives false.
        if (record.session.get() == session)
            return record.state == kTransferUpload || record.state == kTransferDownload;
    }
    return false;
}

bool CChatTransferList::Remove(const tagChatFileTransfer* record) {
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        // Compared by address, so a copy of a record removes nothing.
        if (&*it == record) {
            m_records.erase(it);
            return true;
        }
    }
    return false;
}

std::size_t CChatTransferList::PurgeFailed() {
    return m_records.remove_if([](const tagChatFileTransfer& record) { return record.failedToStart != 0; });
}
