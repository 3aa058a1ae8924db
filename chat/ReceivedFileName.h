// The local name of a file that someone sent to a chat. The sent name and extension come from the other side, so
// the name goes through the one safe-name helper (core/SafeFileName.h) before it meets the download folder.
#pragma once

#include <ctime>
#include <functional>
#include <string>

// The name to save a received file under, before it is made safe: the sent name, or, when that is empty or only
// repeats the file key, "<sender>님이 보내신 <kind>-<year><month><day><hour><minute>_<n>" (local time, no leading
// zeros, n = the seconds since 1970 modulo 6,000). A non-empty extension follows after a "."; without one a voice
// message gets ".wav" and a picture ".jpg".
std::wstring MakeReceivedFileName(const std::wstring& senderName, const std::wstring& sentName,
                                  const std::wstring& extension, int contentType, const std::wstring& fileKey,
                                  std::time_t now = std::time(nullptr));

// The name (without the folder) under which the file can be written into the folder: the name reduced to a safe
// base name, with " (1)", " (2)" ... before its extension when a file of that name exists there. The folder plus
// this name always lies directly inside the folder. A path for which `taken` is true counts as existing too.
std::wstring MakeNumberedFileName(const std::wstring& folder, const std::wstring& name,
                                  const std::function<bool(const std::wstring&)>& taken = nullptr);
