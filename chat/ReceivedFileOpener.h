// Opening a file that arrived in a chat. Only data is opened: the file's type, told from its bytes and from its
// name, must both be on a list of document, picture, sound, video and archive types; anything else (programs,
// scripts, launchers, packages that install or run, web pages, files without a known type) and any file that may be
// executed is refused, whatever its name says. Nothing here ever runs a file or makes one executable.
#pragma once

#include <string>

enum class ReceivedFileVerdict {
    Open,      // handed to the desktop's handler for its type
    Unsafe,    // refused; the user is warned (kUnsafeFileTextKey in a message box, style kUnsafeFileBoxStyle)
    NotFound,  // nothing at the path; the user is told kFileNotFoundText
    Refused,   // refused without a word: a program with a known signer (never the case on this system)
};

// The warning about a refused file: its language key, the caption's key and the message box style (OK, information
// icon, second button as default).
inline constexpr wchar_t kUnsafeFileTextKey[] = L"lang.chatdialog.file.unsafe";
inline constexpr wchar_t kUnsafeFileCaptionKey[] = L"lang.chatdialog.file.transfer";
inline constexpr unsigned kUnsafeFileBoxStyle = 0x140;
inline constexpr wchar_t kFileNotFoundText[] = L"파일을 찾을 수 없습니다.";

// True when a MIME type name is one of the data types a received file may be opened as. The type is judged with
// every type it derives from: one whose handler runs or fetches what the file says is refused whatever its family.
bool IsOpenableDataType(const std::wstring& mimeType);

// What opening the file would do, without opening it. The type its name suggests is judged first, so a missing
// program is refused as unsafe rather than reported missing.
ReceivedFileVerdict JudgeReceivedFile(const std::wstring& path);

// Opens the file through the desktop launcher when the verdict is Open and returns the verdict; for the others the
// caller shows the matching text. Errors of the desktop are not reported.
ReceivedFileVerdict LaunchReceivedFile(const std::wstring& path);

// Shows a received file in its folder (its folder alone when the file is gone). False when there is no folder.
bool ShowReceivedFileInFolder(const std::wstring& path);
