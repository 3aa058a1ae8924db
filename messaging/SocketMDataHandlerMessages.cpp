// The incoming chat-message lines "M" (one-to-one room), "G" (group room) and "H" (the user's own message from
// another device), turned into a header and a content record and handed to the notifier.
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cerrno>
#include <cwchar>
#include <limits>
#include <sstream>

#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "core/DocumentDepth.h"
#include "messaging/SocketMDataHandler.h"

namespace pt = boost::property_tree;

namespace {

// The content letter of a field: its first character's low eight bits, when that is one of the known letters.
int ContentLetter(const std::wstring& field) {
    // A result of 0 stands for "no known content": ParseMessageBody drops such a message without a
    // notice.
    if (field.empty())
        return 0;
    // Only the first character counts, so "T" and "Text" both give 'T'. The mask keeps the result
    // within one byte: U+0154 is cut to 0x54 and is also taken as 'T'.
    const int letter = static_cast<int>(static_cast<unsigned>(field[0]) & 0xFF);
    static const char kLetters[] = "3ACFIMQRSTVW";
    for (const char* p = kLetters; *p; ++p) {
        if (*p == letter)
            return letter;
    }
    return 0;
}

// Looks only at direct children of the body. A missing key and an empty value give the same empty
// text, and since the JSON reader stores scalars as text, 12 and "12" read alike.
std::wstring TextValue(const pt::wptree& body, const wchar_t* key) {
    auto it = body.find(key);
    return it == body.not_found() ? std::wstring() : it->second.data();
}

// Both ends are found by search, and the first check covers text that is empty or all white space.
// For " 42 " the first kept index is 1 and the last is 2, so two characters are copied.
std::wstring Trimmed(const std::wstring& text) {
    std::size_t b = text.find_first_not_of(L" \t\r\n\v\f");
    if (b == std::wstring::npos)
        return std::wstring();
    return text.substr(b, text.find_last_not_of(L" \t\r\n\v\f") - b + 1);
}

// A number converted in full, white space around it allowed; the default when missing or not a number.
int IntValue(const pt::wptree& body, const wchar_t* key, int fallback = 0) {
    const std::wstring text = Trimmed(TextValue(body, key));
    if (text.empty())
        return fallback;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look bad.
    errno = 0;
    long long value = std::wcstoll(text.c_str(), &end, 10);
    // The whole text has to be used up and the value has to fit an int: "12abc" and "12.5" stop
    // early, and "3000000000" fits a long long but not an int, so all three give the fallback.
    if (errno || *end != L'\0' || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(value);
}

// Works like IntValue, with a fixed fallback of 0: the caller cannot tell a missing or unreadable
// number from a real 0.
double DoubleValue(const pt::wptree& body, const wchar_t* key) {
    const std::wstring text = Trimmed(TextValue(body, key));
    if (text.empty())
        return 0;
    wchar_t* end = nullptr;
    errno = 0;
    double value = std::wcstod(text.c_str(), &end);
    if (errno || *end != L'\0')
        return 0;
    return value;
}

}  // namespace

void CSocketMDataHandler::OnMessageLine(const std::vector<std::wstring>& fields) {
    tagMessageHeader header;
    // A one-to-one room has no id of its own: the other person's id names both the room and the
    // sender.
    header.roomId = header.senderId = Field(fields, 1);
    // The echo of the user's own message.
    if (header.senderId == m_userId)
        return;
    // A sender who is not in the buddy store passes; only a known buddy with the blocked flag is
    // dropped.
    if (const tagBuddyInfo* buddy = Buddies().FindBuddy(header.senderId)) {
        if (buddy->flags & BUDDY_FLAG_BLOCKED)
            return;
    }
    header.senderName = Field(fields, 2);
    header.stamp = Field(fields, 3);
    header.contentType = ContentLetter(Field(fields, 4));
    header.own = false;
    // The content records carry a pointer to this local header, which is valid only until this
    // method returns. A receiver that needs it longer has to copy it.
    ParseMessageBody(header.contentType, &header, FieldsFrom(fields, 5));
}

void CSocketMDataHandler::OnGroupMessageLine(const std::vector<std::wstring>& fields) {
    // Group messages wait for the room list: until it is in, no room is known.
    if (!m_roomListLoaded)
        return;
    tagMessageHeader header;
    header.roomId = Field(fields, 1);
    std::vector<std::wstring> parts;
    // Field 2 joins stamp and sender: "1700_821" gives the stamp "1700" and the sender "821".
    Split(parts, Field(fields, 2), L"_");
    header.stamp = Field(parts, 0);
    header.senderId = Field(parts, 1);
    header.senderName = Field(fields, 3);
    header.contentType = ContentLetter(Field(fields, 4));
    header.own = false;
    // This lookup relies on the room list check above. Without it, every room would seem unknown
    // during login, and a leave line would go out for rooms the user is still in.
    if (!Rooms().FindRoom(header.roomId)) {
        // A room the user is not in any more: the server is told so.
        SendLeaveRoom(header.roomId, m_userId);
        return;
    }
    ParseMessageBody(header.contentType, &header, FieldsFrom(fields, 5));
}

// The line has no sender name, so stamp, content letter and body each sit one field earlier than
// in OnMessageLine. The sender is filled in from the logged-in user's id.
void CSocketMDataHandler::OnOwnMessageLine(const std::vector<std::wstring>& fields) {
    tagMessageHeader header;
    header.roomId = Field(fields, 1);
    header.stamp = Field(fields, 2);
    header.senderId = m_userId;
    header.contentType = ContentLetter(Field(fields, 3));
    header.own = true;
    ParseMessageBody(header.contentType, &header, FieldsFrom(fields, 4));
}

void CSocketMDataHandler::ParseMessageBody(int contentType, const tagMessageHeader* header, std::wstring body) {
    // These kinds take the body as it stands, so a text that happens to look like JSON is still
    // delivered as text. All the others share the one JSON parse below.
    switch (contentType) {
        case 'T':
            return OnTextContent(header, body);
        case 'R':
            return OnStickerCodeContent(header, body);
        case 'S':
            return OnStickerContent(header, body);
        case 'Q':
        case 0:
            return;
        default:
            break;
    }
    pt::wptree tree;
    try {
        // The depth has to be checked before parsing: read_json recurses for nested values, and
        // running out of stack is not an exception that the catch below could handle.
        if (!JsonDepthWithin(body))
            return;
        std::wistringstream in(body);
        pt::read_json(in, tree);
    } catch (const std::exception&) {
        return;  // a body that is not JSON ends the line without a word
    }
    // A letter added to kLetters also needs a case here or in the switch above; otherwise its body
    // is parsed and then dropped.
    switch (contentType) {
        case 'I':
            return OnImageContent(header, tree);
        case 'A':
            return OnAudioContent(header, tree);
        case 'V':
            return OnVideoContent(header, tree);
        case 'M':
            return OnMapContent(header, tree);
        case 'C':
            return OnContactContent(header, tree);
        case '3':
        case 'W':
            return OnLinkContent(header, tree);
        case 'F':
            return OnFileContent(header, tree);
        default:
            return;
    }
}

void CSocketMDataHandler::OnTextContent(const tagMessageHeader* header, const std::wstring& body) {
    tagTextMessage message{header, body};
    m_notifier.NotifyText(message);
}

void CSocketMDataHandler::OnStickerCodeContent(const tagMessageHeader* header, const std::wstring& body) {
    tagTextMessage message{header, body};
    m_notifier.NotifyStickerCode(message);
}

void CSocketMDataHandler::OnStickerContent(const tagMessageHeader* header, const std::wstring& body) {
    std::vector<std::wstring> parts;
    Split(parts, body, L":");
    // Code and file name are required. With exactly three parts the sticker is still delivered,
    // but the third part is ignored.
    if (parts.size() < 2)
        return;
    tagStickerMessage message;
    message.header = header;
    message.code = parts[0];
    message.fileName = parts[1];
    // The text that goes with a sticker is the rest of the body: ':' in it ("10:30", ":)") is part of the text.
    if (parts.size() >= 4) {
        message.part3 = parts[2];
        // The 3 counts the colons after the first three parts. For "c1:s.png:0:at 10:30" the start
        // is 2 + 5 + 1 + 3 = 11, which gives "at 10:30", although the split had cut that text in
        // two.
        const std::size_t textStart = parts[0].size() + parts[1].size() + parts[2].size() + 3;
        message.part4 = body.substr(textStart);
    }
    m_notifier.NotifySticker(message);
}

void CSocketMDataHandler::OnImageContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagImageMessage message;
    message.header = header;
    // Missing keys do not stop the notice: an absent or unreadable size arrives as 0 and absent
    // texts arrive empty. The other JSON content handlers work the same way.
    message.size = IntValue(body, L"size");
    message.fileName = TextValue(body, L"fileName");
    message.ofn = TextValue(body, L"ofn");
    message.ext = TextValue(body, L"ext");
    m_notifier.NotifyImage(message);
}

void CSocketMDataHandler::OnAudioContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagAudioMessage message;
    message.header = header;
    message.duration = IntValue(body, L"duration");
    message.fileName = TextValue(body, L"fileName");
    message.ofn = TextValue(body, L"ofn");
    message.ext = TextValue(body, L"ext");
    m_notifier.NotifyAudio(message);
}

void CSocketMDataHandler::OnVideoContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagVideoMessage message;
    message.header = header;
    message.size = IntValue(body, L"size");
    message.thumbnail = TextValue(body, L"thumbnail");
    message.fileName = TextValue(body, L"fileName");
    message.ofn = TextValue(body, L"ofn");
    message.ext = TextValue(body, L"ext");
    m_notifier.NotifyVideo(message);
}

void CSocketMDataHandler::OnMapContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagMapMessage message;
    message.header = header;
    message.longitude = DoubleValue(body, L"longitude");
    message.latitude = DoubleValue(body, L"latitude");
    message.fileName = TextValue(body, L"fileName");
    message.description = TextValue(body, L"description");
    m_notifier.NotifyMap(message);
}

void CSocketMDataHandler::OnContactContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagContactMessage message;
    message.header = header;
    message.name = TextValue(body, L"name");
    message.phoneNumber = TextValue(body, L"phoneNumber");
    m_notifier.NotifyContact(message);
}

void CSocketMDataHandler::OnLinkContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagLinkMessage message;
    message.header = header;
    message.name = TextValue(body, L"name");
    message.type = TextValue(body, L"type");
    message.thumbnail = TextValue(body, L"thumbnail");
    message.link = TextValue(body, L"link");
    // The "url" key is used when "link" is missing or empty; a filled "link" wins when both are
    // present.
    if (message.link.empty())
        message.link = TextValue(body, L"url");
    message.title = TextValue(body, L"title");
    message.description = TextValue(body, L"description");
    message.duration = IntValue(body, L"duration");
    message.fileSize = IntValue(body, L"fileSize");
    m_notifier.NotifyLink(message);
}

void CSocketMDataHandler::OnFileContent(const tagMessageHeader* header, const pt::wptree& body) {
    tagFileMessage message;
    message.header = header;
    message.sz = IntValue(body, L"sz");
    // The default 101 applies when "ct" is missing, not a whole number or out of int range; an
    // explicit 0 stays 0.
    message.ct = IntValue(body, L"ct", 101);
    message.ofn = TextValue(body, L"ofn");
    message.ext = TextValue(body, L"ext");
    message.sfn = TextValue(body, L"sfn");
    m_notifier.NotifyFile(message);
}
