// The records of one incoming chat message: the header every message line has, and one content record per kind of
// content. Built on the line handler's stack and sent to the room's chat window.
#pragma once

#include <string>

struct tagMessageHeader {
    std::wstring roomId;  // a one-to-one room is keyed by the peer's id
    std::wstring stamp;   // carried as text
    std::wstring senderId;
    std::wstring senderName;  // empty for the user's own messages from another device
    int contentType = 0;      // the content letter, 0 when it is none of the known ones
    bool own = false;         // the user's own message
};

struct tagTextMessage {  // 'T' text, 'R' sticker code text
    const tagMessageHeader* header = nullptr;
    std::wstring text;
};

struct tagStickerMessage {  // 'S'
    const tagMessageHeader* header = nullptr;
    std::wstring code, fileName, part3, part4;
};

struct tagImageMessage {  // 'I'
    const tagMessageHeader* header = nullptr;
    int size = 0;
    std::wstring fileName, ofn, ext;
};

struct tagAudioMessage {  // 'A'
    const tagMessageHeader* header = nullptr;
    int duration = 0;
    std::wstring fileName, ofn, ext;
};

struct tagVideoMessage {  // 'V'
    const tagMessageHeader* header = nullptr;
    int size = 0;
    std::wstring thumbnail, fileName, ofn, ext;
};

struct tagMapMessage {  // 'M'
    const tagMessageHeader* header = nullptr;
    double longitude = 0;
    double latitude = 0;
    std::wstring fileName, description;
};

struct tagContactMessage {  // 'C'
    const tagMessageHeader* header = nullptr;
    std::wstring name, phoneNumber;
};

struct tagLinkMessage {  // '3', 'W'
    const tagMessageHeader* header = nullptr;
    std::wstring name, type, thumbnail, link, title, description;
    int duration = 0;
    int fileSize = 0;
};

struct tagFileMessage {  // 'F'
    const tagMessageHeader* header = nullptr;
    int sz = 0;
    std::wstring sfn;
    int ct = 101;
    std::wstring ofn, ext;
};

// The header of a received content record: the engine points to it from the record and also hands it on its own
// (as the message's second parameter), which is what a record without one falls back to.
template <typename Record>
const tagMessageHeader* HeaderOf(const Record* record, const void* handedHeader) {
    if (record && record->header)
        return record->header;
    return static_cast<const tagMessageHeader*>(handedHeader);
}
