// What every writer and reader of bubble markup shares: the one escaping helper for text that enters markup, the
// entity decoding the reader applies to text and attribute values, the folders pictures may come from, the size
// caps of objects, and the contract of the link commands a click hands to the chat window.
//
// Safety of the markup
//   - The engine cuts tag tokens first ("<" up to the first ">") and decodes the seven entities (&lt; &gt; &amp;
//     &nbsp; &quot; &35; &39;) only inside text and inside attribute values, once. So "&lt;b&gt;" shows as "<b>",
//     "&amp;lt;" shows as "&lt;", and a quoted value can hold a quote as "&quot;".
//   - EscapeBubbleText is the only way a person's text (typed or received), a name or a file name enters markup.
//     Escaped text never opens a tag, so received text cannot make bold, pictures, buttons or links, and inside a
//     quoted value it can neither end the value nor start another attribute. A block's 1200-unit cut counts an
//     entity as the one character it stands for, so escaping never costs a person's text its tail.
//   - A picture's or a button picture's file is read only when it lies inside one of the program's own picture
//     folders (IsBubblePictureAllowed); any other image tag shows as its text.
//   - Widths and heights read from markup are clamped (ClampObjectWidth, ClampObjectHeight) before anything is
//     measured, fitted or allocated.
//
// Link commands (the command string of a link, picture, button, web address or sender picture)
//   The bubble list hands a click's command to its parent as WM_NOTIFY code 1 from control 1081; the parent (the
//   chat window) carries it out. The command may come from received text, so the chat window must hold to this:
//   - Prefixes are compared ignoring case, in the order "save:", "profile:", "sticker:", "view:", "link:", "open:",
//     "file_delete:", "folder:", "file_retry:", "cancel:", "www.", then "ftp:/", "mms:/", "http:/", "https:/";
//     the first match decides, a command matching none does nothing.
//   - Addresses ("link:", "www.", "http:/", "https:/") are opened only after IsOpenableWebAddress accepts them (an
//     http or https address with a host; "www." gets "http://" put before it). "ftp:/" and "mms:/" open nothing.
//   - "save:", "view:", "file_delete:", "file_retry:" and "cancel:" carry a bubble serial; they act only on the
//     transfer record the chat window itself stored for that serial, never on a path taken from the command.
//   - "open:" and "folder:" name a file; they act only when that file is the file of one of the chat window's own
//     transfer records (compared after making both paths canonical), never on any other path.
//   - "sticker:" plays a sticker only when the file lies inside the program's sticker folders.
//   - "profile:" opens the profile of the user id it names; the id is looked up, never run or opened.
#pragma once

#include <string>
#include <vector>

#include "platform/base/String.h"

// Text with '&', '<', '>', '"' and '\'' written as entities, so it shows as it stands, opens no tag and, inside a
// quoted value of either kind, neither ends the value nor changes it.
CString EscapeBubbleText(const CString& text);

// Decodes the seven entities of the markup, each once, left to right.
std::wstring DecodeBubbleEntities(const std::wstring& text);
// The entity starting at text[pos]: the character it stands for, with its length in *length; 0 when none starts
// there.
wchar_t DecodeBubbleEntityAt(const std::wstring& text, std::size_t pos, std::size_t* length);

// The folders whose files may be shown as pictures (the cache, sticker, emoticon and skin folders). Until a caller
// sets them they are the application's own folders.
void SetBubblePictureFolders(const std::vector<CString>& folders);
// Makes them the application's own folders again.
void ResetBubblePictureFolders();
std::vector<CString> GetBubblePictureFolders();
// True when the path names a file inside one of the picture folders (after resolving "..", links and relative
// parts) that is a regular file or does not exist (a pipe or a device is never opened).
bool IsBubblePictureAllowed(const CString& path);

// The tallest object markup may ask for, in pixels.
constexpr int kMaxBubbleObjectHeight = 480;
// A size from markup made safe: not above the cap (width: the layout width, at least 1), unchanged when not
// positive (not positive means "absent" to the readers).
int ClampObjectWidth(int width, int layoutWidth);
int ClampObjectHeight(int height);

// True for an "http://" or "https://" address with a host and no blanks or control characters; the only addresses
// a link command may open.
bool IsOpenableWebAddress(const CString& address);
