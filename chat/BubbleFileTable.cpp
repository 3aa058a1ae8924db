/*
 * Keeps transfer fields in a map keyed by bubble serial: setting a serial again replaces its
 * entry, and reading an unknown one yields a default record without inserting it.
 */
#include "chat/BubbleFileTable.h"

void CBubbleFileTable::Set(int serial, const tagChatTransferText& fields) {
    m_fields[serial] = fields;
}

tagChatTransferText CBubbleFileTable::Get(int serial) const {
    auto it = m_fields.find(serial);
    return it == m_fields.end() ? tagChatTransferText{} : it->second;
}

bool CBubbleFileTable::Contains(int serial) const {
    return m_fields.count(serial) != 0;
}

void CBubbleFileTable::Remove(int serial) {
    m_fields.erase(serial);
}

void CBubbleFileTable::Clear() {
    m_fields.clear();
}

int CBubbleFileTable::FindDownloadedFile(const std::wstring& path) const {
    if (path.empty())
        return 0;
    // The map runs in ascending serial order, so of several matching bubbles the lowest serial is
    // returned.
    for (const auto& [serial, fields] : m_fields) {
        if (fields.fileKey.empty() && fields.state == kTransferDownload && fields.path == path)
            return serial;
    }
    return 0;
}
