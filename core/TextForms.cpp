/*
 * Formats clock times and file sizes as short display texts. FormatAmPmTime takes the present
 * moment from GetTimeStampText and passes it to FormatAmPmTimeOf, which picks hour and minute by
 * position, so the stamp's layout must stay as it is.
 */
#include "core/TextForms.h"

#include <ctime>
#include <mutex>

CString GetTimeStampText() {
    static std::mutex clockLock;  // std::localtime shares one buffer between callers
    std::tm parts{};
    {
        std::lock_guard<std::mutex> lock(clockLock);
        std::time_t now = std::time(nullptr);
        // Copied while the lock is held, since the next caller's localtime overwrites the shared
        // buffer.
        parts = *std::localtime(&now);
    }
    CString text;
    text.Format(L"%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
    return text;
}

CString FormatAmPmTimeOf(const CString& stamp) {
    if (stamp.GetLength() <= 13)
        return CString();
    // For "20240131130745" the hour is 13 and the minutes are "07", which gives "PM 1:07".
    int hour = (stamp[8] - L'0') * 10 + (stamp[9] - L'0');
    // Chosen before the hour is reduced; afterwards 13 could not be told from 1.
    const wchar_t* prefix = hour > 11 ? L"PM" : L"AM";
    if (hour > 12)
        hour -= 12;
    if (hour == 0)
        hour = 12;
    CString text;
    text.Format(L"%s %d:%s", prefix, hour, stamp.Mid(10, 2).GetString());
    return text;
}

CString FormatAmPmTime() {
    return FormatAmPmTimeOf(GetTimeStampText());
}

CString FormatFileSize(std::int64_t size) {
    const double value = static_cast<double>(size);
    const double gb = 1024.0 * 1024.0 * 1024.0;
    const double mb = 1024.0 * 1024.0;
    CString text;
    // The limits are exclusive: exactly 1048576 bytes still reads "1024.0 KB".
    if (value > gb) {
        text.Format(L"%.1f GB", value / gb);
    } else if (value > mb) {
        text.Format(L"%.1f MB", value / mb);
    } else {
        text.Format(L"%.1f KB", value / 1024.0);
        // Sizes from 1 to 51 bytes round to 0.0 and are raised here.
        if (size != 0 && text == L"0.0 KB")
            text = L"0.1 KB";
    }
    return text;
}
