// The shell's icon of a file, as the bubble list shows files that are not pictures.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

// True with a new icon (the caller destroys it) and its size: 48 from the system's extra-large icons of the file's
// type, else 32 from the file itself or from its extension. False when the shell has none.
bool GetFileIcon(const CString& path, HICON* icon, int* size);
