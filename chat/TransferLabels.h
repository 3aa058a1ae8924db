// The label and button texts of a file bubble's lower line. Every name passes through EscapeBubbleText here, so a
// file or sender name from anywhere shows as it stands and never adds markup of its own.
#pragma once

#include <cstdint>

#include "platform/base/String.h"

// The name with its extension after a "."; an empty name becomes the server clock text.
CString JoinFileName(const CString& name, const CString& extension);
// A label of the name and the file size, " (1.5 MB)".
CString MakeSizeLabel(const CString& name, std::int64_t bytes);
// The label of a file someone sent, before it is saved: the joined name as it will be saved (SafeBaseName), so that
// no character of the sender's reorders or hides what the bubble shows, and the size.
CString MakeSentFileLabel(const CString& name, const CString& extension, std::int64_t bytes);
// A label of the name and a text shown after it in brackets.
CString MakeLabel(const CString& name, const CString& text);
// A label of the name and a duration: "mm:ss" below an hour, "hh:mm:ss" from an hour on.
CString MakeDurationLabel(const CString& name, long seconds);
// The duration text alone ("02:05", "01:02:05"); a negative duration reads as 0.
CString FormatDuration(long seconds);

// The pictures of every transfer button, from the skin folder.
CString TransferButtonNormal();
CString TransferButtonOver();
