#include "chat/BubbleMessage.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "bubbles/BubbleItem.h"
#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "core/Config.h"
#include "messaging/MessageRecords.h"
#include "platform/base/TextBoundaries.h"

namespace {

CString Esc(const CString& text) {
    return EscapeBubbleText(text);
}

CString Lang(LPCWSTR key) {
    return GetLangConfig().GetValue(key, L"");
}

// Fixed notation with six decimals through the C++ library's locale-free conversion: the GUI library sets the
// process locale from the environment, and printf would then write a decimal comma in many of them.
std::wstring Fixed6(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return L"0.000000";
    return std::wstring(buffer, result.ptr);
}

}  // namespace

CString MakeReceivedTextMarkup(const CString& body) {
    const std::wstring text = body.GetString();
    std::wstring out;
    out.reserve(text.size() + 16);
    std::size_t plainFrom = 0;
    auto flushPlain = [&](std::size_t to) {
        if (to > plainFrom)
            out += Esc(CString(text.substr(plainFrom, to - plainFrom).c_str())).GetString();
    };
    // Each '(' looks at most one registered code's length ahead, and the next ')' and the next '<' or '>' are found
    // once for all the '(' before them, so the whole body costs time in proportion to its length.
    const std::size_t longest = CVorbelListCtrl::LongestEmoticonCode();
    std::size_t close = 0, angle = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The list shows a registered code from "(" to the first ")" as its picture, reading the code as it stands
        // in the markup: such a code goes in unescaped unless it could open a tag.
        if (text[i] != L'(')
            continue;
        if (close <= i) {  // text[close] is ')' and text[i] is '(': equal only before the first search
            close = text.find(L')', i);
            if (close == std::wstring::npos)
                break;
        }
        if (close - i + 1 > longest)
            continue;
        if (angle <= i)
            angle = std::min(text.find_first_of(L"<>", i), text.size());
        if (angle < close)
            continue;
        const std::wstring code = text.substr(i, close - i + 1);
        if (CVorbelListCtrl::LookupEmoticon(CString(code.c_str()), nullptr)) {
            flushPlain(i);
            out += code;
            i = close;
            plainFrom = close + 1;
        }
    }
    flushPlain(text.size());
    return CString(out.c_str());
}

CString MakeStickerMarkup(const CString& picturePath) {
    const CString path = Esc(picturePath);
    return L"<img src=\"" + path + L"\" width=\"70\" height=\"70\" href=\"sticker:" + path +
           L"\" mode=\"transparency\"/>";
}

CString MakeLinkPictureMarkup(const CString& picturePath) {
    return L"<img src=\"" + Esc(picturePath) + L"\" width=\"70\" height=\"70\"/>";
}

CString MakeLinkLowerLine(const CString& link, const CString& label) {
    const std::wstring open = (L"<a href=\"link:" + Esc(link) + L"\">").str();
    const std::wstring text = Esc(label).str();
    const std::wstring close = L"</a>";
    const std::wstring whole = open + text + close;
    if (CutBubbleMarkup(whole).size() == whole.size())
        return CString(whole.c_str(), static_cast<int>(whole.size()));
    // Past the block's cut, the link keeps its whole address and as much of its text as still fits with its end
    // tag, so a click opens what was sent. An address that leaves no room for the text cannot be kept: the text
    // shows without a link, and the bubble never shows nothing where text was sent.
    const std::wstring kept = CutBubbleMarkup(open + text, kBubbleBlockUnits - static_cast<int>(close.size()));
    if (kept.size() > open.size())
        return CString((kept + close).c_str(), static_cast<int>(kept.size() + close.size()));
    return CString(text.c_str(), static_cast<int>(text.size()));
}

CString MakeMapLowerLine(const CString& description, const CString& mapAddress, const CString& buttonText,
                         const CString& normalPicture, const CString& overPicture) {
    return Esc(description) + L"\n<button href=\"link:" + Esc(mapAddress) + L"\" text=\"" + Esc(buttonText) +
           L"\" normal=\"" + Esc(normalPicture) + L"\" over=\"" + Esc(overPicture) + L"\"/>";
}

CString MakeContactText(const CString& name, const CString& phoneNumber) {
    return Esc(name) + L" " + Esc(phoneNumber);
}

CString MakeMapAddress(const CString& mapHost, double latitude, double longitude) {
    return mapHost + L"/?ll=" + CString(Fixed6(latitude).c_str()) + L"," + CString(Fixed6(longitude).c_str()) +
           L"&t=m&z=17";
}

CString LinkLabel(const tagLinkMessage& link) {
    return CString(link.link.empty() ? link.name.c_str() : link.link.c_str());
}

CString MakeChatListPreview(int contentType, const CString& mainText, const tagLinkMessage* source) {
    // A row and its tip show only the start of a long text, and the list draws and measures what it keeps at every
    // paint and pointer move: only that start is kept, ending between two whole characters and then "...", so that
    // the tip, which shows all that is kept, tells that the text goes on.
    const auto start = [](const std::wstring& text, int length) {
        if (text.size() <= std::size_t(std::max(length, 0)))
            return CString(text.c_str(), static_cast<int>(text.size()));
        const std::size_t kept = platform::GraphemePrefixLength(text, std::size_t(std::max(length - 3, 0)));
        return CString(text.c_str(), static_cast<int>(kept)) + L"...";
    };
    switch (contentType) {
        case kContentText:
        case kContentRichText:
        case kContentContact:
            // The list shows plain text: the markup's entities go back to the characters they stand for.
            return start(DecodeBubbleEntities(mainText.GetString()), kChatListPreviewLength);
        case kContentSticker:
            return Lang(L"lang.chatdialog.content.sticker");
        case kContentImage:
            return Lang(L"lang.chatdialog.content.image");
        case kContentMap:
            return Lang(L"lang.chatdialog.content.map");
        case kContentAudio:
            return Lang(L"lang.chatdialog.content.audio");
        case kContentVideo:
            return Lang(L"lang.chatdialog.content.video");
        case kContentFile:
            return Lang(L"lang.chatdialog.content.file");
        case kContentLink:
            if (source) {
                const CString word = Lang(L"lang.chatdialog.content.content");
                return start(source->name, std::max(0, kChatListPreviewLength - word.GetLength() - 1)) + L" " + word;
            }
            return Lang(L"lang.chatdialog.content.content");
        default:
            return Lang(L"lang.chatdialog.content.content");
    }
}
