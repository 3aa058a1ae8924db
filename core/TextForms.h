// The fixed text forms of times and sizes that the program shows, stores and parses elsewhere.
#pragma once

#include <cstdint>

#include "platform/base/String.h"

// The current local time as "%04d%02d%02d%02d%02d%02d" (year, month, day, hour 0-23, minute, second).
CString GetTimeStampText();
// The current local time on the 12-hour clock, "AM 12:05", "PM 1:07".
CString FormatAmPmTime();
// The 12-hour clock text of a time stamp text as GetTimeStampText makes it; a stamp of 13 characters or fewer gives
// an empty text.
CString FormatAmPmTimeOf(const CString& stamp);
// "%.1f GB", "%.1f MB" or "%.1f KB"; a non-zero size never reads "0.0 KB".
CString FormatFileSize(std::int64_t size);
