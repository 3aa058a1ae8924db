// The program's set of the dialogs that the main view, the main frame and the chat windows open but that are built
// apart from them: the contacts and profile dialogs and the settings, skin and program-information dialogs.
// InstallVorbelDialogs plugs them into the seams those windows expose; tests leave the seams empty or plug in their
// own stand-ins.
#pragma once

#include <memory>

#include "mainwnd/MainViewDialogs.h"

class CConfigDlg;

class CVorbelDialogs : public IMainViewDialogs {
public:
    CVorbelDialogs();
    ~CVorbelDialogs() override;

    // Contacts and profile.
    bool EditOwnProfile(CWnd* parent, Gdiplus::Bitmap* photo, OwnProfileEntry& entered) override;
    void ShowBuddyProfile(CWnd* parent, const CString& key, const CString& roomName) override;
    void OpenBuddyFind(CWnd* parent) override;
    void HideBuddyFind() override;
    void ForwardToBuddyFind(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CloseBuddyFind() override;

    // Settings, skin and program information.
    bool BringSettingsToFront() override;
    void RunSettings(CWnd* parent) override;
    CWnd* OpenSkinSettings(CWnd* view, HWND closedReceiver) override;
    void ShowProgramInfo(CWnd* parent) override;

private:
    // The settings dialog, made at its first run and kept with the view, so what its pages remember lasts.
    std::unique_ptr<CConfigDlg> m_pConfigDlg;
};

// Sets the main view's dialog factory and the chat windows' profile and invitation seams to the program's dialogs.
void InstallVorbelDialogs();
