// What the chat window's send command makes of the input row: the text that goes out, the emoticon count that
// decides the sticker body's kind, the sticker body itself, and the file a clipboard picture is sent from.
#pragma once

#include <ctime>
#include <string>

#include "platform/base/String.h"

// The typed text without the white space at both ends.
CString TrimOutgoingText(const CString& text);

// The emoticons of a typed text: its pictures, plus one when a "(" stands before the text's first ")", which is how
// a code typed in brackets shows.
int CountOutgoingEmoticons(const CString& text, int pictures);

// The body of a sticker message: the sticker key (code ":" file name), then ":R:" when the text holds emoticons or
// ":T:" when it does not, then the text.
CString MakeStickerBody(const CString& stickerKey, int emoticons, const CString& text);

// A path in folder for a clipboard picture taken at that local time: the time as "%Y%m%d%H%M%S.jpg", or with
// " (1)", " (2)" ... before ".jpg" when a file of that name exists already, so two pictures of one second never
// share a file.
std::wstring MakeClipboardPicturePath(const std::wstring& folder, const std::tm& localTime);
