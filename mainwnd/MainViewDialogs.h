// The dialogs the main view and its strips open whose windows are built apart from the main window: the own
// profile, a friend's profile, the find-friend dialog, the settings, the skin settings and the program information.
// The view reaches them through this seam only; a program without them (or a test) plugs in another set, and the
// view's own flow around each dialog (dim overlay, applying results, one dialog at a time) stays the same.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

class CWnd;
namespace Gdiplus {
class Bitmap;
}

// What the own-profile dialog returns on OK: the name and status message as entered, and the chosen photo file
// (empty when the photo was not changed).
struct OwnProfileEntry {
    CString name;
    CString status;
    CString photoPath;
};

class IMainViewDialogs {
public:
    virtual ~IMainViewDialogs() = default;
    // Runs the own-profile dialog modally over parent with the current own photo; true on OK, with what was entered.
    virtual bool EditOwnProfile(CWnd* parent, Gdiplus::Bitmap* photo, OwnProfileEntry& entered) = 0;
    // Runs the friend profile dialog of key modally; roomName is the name a room lists the friend under, or empty.
    virtual void ShowBuddyProfile(CWnd* parent, const CString& key, const CString& roomName) = 0;
    // The modeless find-friend dialog: opened (or brought back to its start and shown centred when open), hidden,
    // told of friend-list changes (the message as the view received it), and destroyed.
    virtual void OpenBuddyFind(CWnd* parent) = 0;
    virtual void HideBuddyFind() = 0;
    virtual void ForwardToBuddyFind(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void CloseBuddyFind() = 0;
    // The settings dialog: brought to the front when its window exists (true), else run modally by RunSettings.
    virtual bool BringSettingsToFront() = 0;
    virtual void RunSettings(CWnd* parent) = 0;
    // The modeless skin settings dialog; closedReceiver gets the closing notice. Null when none was opened.
    virtual CWnd* OpenSkinSettings(CWnd* view, HWND closedReceiver) = 0;
    // The program information dialog, run modally.
    virtual void ShowProgramInfo(CWnd* parent) = 0;
};

// Makes the dialogs of a new main view; an empty factory leaves the view with none (every call does nothing).
using MainViewDialogsFactory = std::function<std::unique_ptr<IMainViewDialogs>()>;

// The set used while no dialog is plugged in: nothing opens, the own profile counts as cancelled.
class CNoMainViewDialogs : public IMainViewDialogs {
public:
    bool EditOwnProfile(CWnd*, Gdiplus::Bitmap*, OwnProfileEntry&) override { return false; }
    void ShowBuddyProfile(CWnd*, const CString&, const CString&) override {}
    void OpenBuddyFind(CWnd*) override {}
    void HideBuddyFind() override {}
    void ForwardToBuddyFind(UINT, WPARAM, LPARAM) override {}
    void CloseBuddyFind() override {}
    bool BringSettingsToFront() override { return false; }
    void RunSettings(CWnd*) override {}
    CWnd* OpenSkinSettings(CWnd*, HWND) override { return nullptr; }
    void ShowProgramInfo(CWnd*) override {}
};
