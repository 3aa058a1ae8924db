// The program's dialogs behind the seams of the main view and the chat windows.
#include "app/VorbelDialogs.h"

#include "chat/ChatDlg.h"
#include "chat/ChatParticipantWnd.h"
#include "mainwnd/VorbelMainView.h"

// Contacts and profile: includes
// friends
#include "contacts/BuddyInviteDlg.h"
#include "contacts/BuddyProfileDlg.h"

// Settings, skin and program information: includes
// pcinfo
#include "settings/PCInforDlg.h"

namespace {

// Opens the profile of a member a chat window names.
void ShowChatProfile(CChatDlg* parent, const std::wstring& id, const std::wstring& name) {
    CBuddyProfileDlg dialog(parent, id, name);
    dialog.RunModal();
}

// Opens the invitation of friends into a chat window's room; memberKeys are the room's members, never offered.
void ShowChatInvite(CWnd* chatWnd, const std::vector<std::wstring>& memberKeys) {
    CBuddyInviteDlg dialog(&memberKeys, chatWnd);
    dialog.ResultTarget = chatWnd ? chatWnd->GetSafeHwnd() : nullptr;
    dialog.RunModal();
}

}  // namespace

CVorbelDialogs::CVorbelDialogs() = default;
CVorbelDialogs::~CVorbelDialogs() = default;

// ---- Own profile
bool CVorbelDialogs::EditOwnProfile(CWnd* /*parent*/, Gdiplus::Bitmap* /*photo*/, OwnProfileEntry& /*entered*/) {
    return false;
}

// ---- Friend profile
void CVorbelDialogs::ShowBuddyProfile(CWnd* parent, const CString& key, const CString& roomName) {
    CBuddyProfileDlg dialog(parent, key.str(), roomName.str());
    dialog.DoModal();
}

// ---- Friend search
void CVorbelDialogs::OpenBuddyFind(CWnd* /*parent*/) {}

void CVorbelDialogs::HideBuddyFind() {}

void CVorbelDialogs::ForwardToBuddyFind(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}

void CVorbelDialogs::CloseBuddyFind() {}

// ---- Settings
bool CVorbelDialogs::BringSettingsToFront() {
    return false;
}

void CVorbelDialogs::RunSettings(CWnd* /*parent*/) {}

// ---- Skin settings
CWnd* CVorbelDialogs::OpenSkinSettings(CWnd* /*view*/, HWND /*closedReceiver*/) {
    return nullptr;
}

// ---- Program information
void CVorbelDialogs::ShowProgramInfo(CWnd* /*parent*/) {
    // The window has no parent: it stands on its own above the main window.
    CPCInforDlg dlg;
    dlg.RunModal();
}

void InstallVorbelDialogs() {
    CVorbelMainView::s_dialogsFactory = [] { return std::make_unique<CVorbelDialogs>(); };
    CChatDlg::s_showProfile = &ShowChatProfile;
    CChatParticipantWnd::s_showInvite = &ShowChatInvite;
}
