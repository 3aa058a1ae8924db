// Hands files and web addresses to the desktop: a document to the program the desktop opens its type with, a file to
// the file manager, a web page to the browser. Which files and addresses may go is decided before (see
// ReceivedFileOpener and LinkCommand in chat/); this layer only carries it out. Tests put a recorder in place of the
// desktop, so nothing is ever launched by a test.
#pragma once

#include <string>

class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;
    // Opens an existing local file (full path) with the desktop's handler for its type; false when none took it.
    virtual bool OpenDocument(const std::wstring& path) = 0;
    // Shows the file selected in its folder in the file manager; when the file is gone, or the file manager cannot
    // select items, the folder that held it opens. False when not even the folder exists.
    virtual bool ShowInFolder(const std::wstring& path) = 0;
    // Opens a web address (already checked to be http or https) in the browser.
    virtual bool OpenWebAddress(const std::wstring& address) = 0;
};

// The launcher in use: the desktop's own unless a test replaced it.
IDesktopLauncher& GetDesktopLauncher();
// Puts a launcher in place (null: the desktop's own again) and returns the one it replaces. GUI thread only.
IDesktopLauncher* SetDesktopLauncher(IDesktopLauncher* launcher);
