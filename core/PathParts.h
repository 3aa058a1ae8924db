// The pieces of a file path: folder, file name, title and extension. Both '/' and '\\' separate folders, so texts
// built by either convention split the same way.
#pragma once

#include "platform/base/String.h"

// The extension with its leading dot ("archive.tar.gz" gives ".gz"), or empty.
CString GetFileExtension(const CString& path);
CString GetPathExtension(CString path);
// File name with its extension.
CString GetPathFileName(CString path);
// Everything up to and including the last separator.
CString GetPathFolder(CString path);
// File name without its extension.
CString GetPathTitle(CString path);
// True when a file or folder exists at the path.
bool FileExists(const CString& path);
