// What the chat window's send command makes of the input row: the text that goes out, the emoticon count that
// decides the sticker body's kind and the sticker body itself; and what it sends of files dropped on the window and
// of clipboard pictures.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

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

// Saves the picture as a JPEG file at MakeClipboardPicturePath (folder, localTime) and gives its path. False, with
// no file left behind, when it could not be saved whole.
bool SaveClipboardPicture(HBITMAP picture, const std::wstring& folder, const std::tm& localTime, std::wstring* path);

// The dropped files in their order; folders, and paths whose kind cannot be read, are left out. Paths are read up
// to 511 characters.
std::vector<std::wstring> DroppedFiles(HDROP drop);
