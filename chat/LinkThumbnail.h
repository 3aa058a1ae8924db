// The thumbnail of a received link: the guarded request that fetches it, the file it is kept in, and the clean-up
// of those files when the program ends. The address comes from someone else, so the request goes only to http and
// https addresses of public hosts or of the service's own configured hosts, is cut off above a size and a time,
// and follows no redirect.
#pragma once

#include <string>

#include "platform/base/String.h"

class HttpRequestHeader;

// A thumbnail larger than this, or slower than this, is not shown.
constexpr std::size_t kMaxThumbnailBytes = 2u * 1024 * 1024;
constexpr int kThumbnailTimeoutMs = 15000;
// How many thumbnails of one chat window are fetched at once; the others wait their turn.
constexpr std::size_t kMaxThumbnailFetches = 4;

// The request for the thumbnail, with the bubble's serial as its user value; false (and nothing to send) when the
// address is no http or https address with a host.
bool MakeThumbnailRequest(const CString& url, int serial, HttpRequestHeader* header);
// The hosts the user configured for the service (the messaging host and the hosts of the web addresses), one per
// line: a thumbnail may come from them even when they are on this machine or its network.
std::wstring ServiceTrustedHosts();
// Writes the bytes to a new file with a unique ".VorbelThumb" name in the application-data Temp folder; its path,
// or empty when the file could not be written whole (nothing is left behind then).
CString SaveThumbnailFile(const std::string& bytes);
// Deletes every "*.VorbelThumb" file of the application-data Temp folder.
void DeleteThumbnailFiles();
