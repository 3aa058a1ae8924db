// The record through which every bubble of a chat window is added, and the bubble markup the window writes for
// received content, built as free functions so what a message turns into can be checked without a window. Every
// text a person chose (a message, a name, a file or link name, a description) enters markup through
// EscapeBubbleText, so it shows as written and can make no tag, button or link.
#pragma once

#include "platform/base/String.h"

struct tagLinkMessage;

struct tagBubbleMessage {
    int contentType = 0;                     // the content letter; -1 a notice of the window itself
    int newSerial = 0;                       // 1: the window raises its bubble serial before stamping the bubble
    int own = 0;                             // 1: sent by the user from this window
    const tagLinkMessage* source = nullptr;  // the received link record of a '3' bubble, for the chat-list preview
    CString mainText;                        // markup
    CString secondText;                      // a notice band across the list instead of a bubble
    CString lowerLine;                       // markup under the bubble
    CString senderId;                        // empty for notices
};

// A received plain or rich text body as markup: everything shows as text, except the registered emoticon codes,
// which stay pictures.
CString MakeReceivedTextMarkup(const CString& body);
// The sticker picture, playing when clicked.
CString MakeStickerMarkup(const CString& picturePath);
// A 70 by 70 picture: a link's thumbnail or a map.
CString MakeLinkPictureMarkup(const CString& picturePath);
// The line under a link picture: the label, opening the link when clicked. Where the whole line would not fit the
// bubble's cut, the label is shortened to what fits beside the whole address, and an address that leaves no room for
// it is dropped: the label then shows as plain text.
CString MakeLinkLowerLine(const CString& link, const CString& label);
// The line under a map: the description and a button opening the map address.
CString MakeMapLowerLine(const CString& description, const CString& mapAddress, const CString& buttonText,
                         const CString& normalPicture, const CString& overPicture);
// A contact card's text: name and phone number.
CString MakeContactText(const CString& name, const CString& phoneNumber);
// The map host's page for a place: "/?ll=" latitude "," longitude "&t=m&z=17", six decimals each, whatever the
// user's locale writes as a decimal point.
CString MakeMapAddress(const CString& mapHost, double latitude, double longitude);
// The label of a received link: its url, or its name when the url is empty.
CString LinkLabel(const tagLinkMessage& link);
// The longest preview kept for the chat list: more than one row of its 12-pixel faces shows on the widest screens,
// and than its tip (at most 400 pixels wide) shows in a useful number of lines.
constexpr int kChatListPreviewLength = 2000;
// What the chat list shows for the room after a bubble of this content: the start of the text itself for texts
// and contacts (at most kChatListPreviewLength characters, never a part of one unless the first alone is longer, and
// ending with "..." where the text goes on), else the language document's word for the kind of content.
CString MakeChatListPreview(int contentType, const CString& mainText, const tagLinkMessage* source);

// The content letters the window uses.
constexpr int kContentNotice = -1;
constexpr int kContentText = 'T';
constexpr int kContentRichText = 'R';
constexpr int kContentSticker = 'S';
constexpr int kContentContact = 'C';
constexpr int kContentLink = '3';
constexpr int kContentWebLink = 'W';
constexpr int kContentMap = 'M';
constexpr int kContentAudio = 'A';
constexpr int kContentVideo = 'V';
constexpr int kContentImage = 'I';
constexpr int kContentFile = 'F';
