// The program's dialogs behind the seams of the main view and the chat windows.
#include "app/VorbelDialogs.h"

#include "chat/ChatDlg.h"
#include "chat/ChatParticipantWnd.h"
#include "mainwnd/VorbelMainView.h"

// Contacts and profile: includes
// friends
#include "contacts/BuddyInviteDlg.h"
#include "contacts/BuddyProfileDlg.h"
// search
#include <map>

#include "contacts/BuddyFindDlg.h"
// profile
#include "contacts/MyProfileDlg.h"

// Settings, skin and program information: includes
// skin
#include "res/Resource.h"
#include "settings/SkinSetDlg.h"
// settings
#include "core/WindowUtils.h"
#include "settings/ConfigDlg.h"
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
// The dialog hands back the name already cleaned, and empty when it was not changed; the view skips a name that
// shows as nothing, so an unchanged name is neither stored again nor sent.
bool CVorbelDialogs::EditOwnProfile(CWnd* parent, Gdiplus::Bitmap* photo, OwnProfileEntry& entered) {
    CMyProfileDlg dlg(photo, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    entered.name = dlg.GetName();
    entered.status = dlg.GetStatusMessage();
    entered.photoPath = dlg.GetPhotoPath();
    return true;
}

// ---- Friend profile
void CVorbelDialogs::ShowBuddyProfile(CWnd* parent, const CString& key, const CString& roomName) {
    CBuddyProfileDlg dialog(parent, key.str(), roomName.str());
    dialog.DoModal();
}

// ---- Friend search
// Each set of dialogs (one per main view) keeps its one find-friend dialog from the first opening until
// CloseBuddyFind, which the view calls when it goes.
static std::map<const CVorbelDialogs*, std::unique_ptr<CBuddyFindDlg>>& BuddyFindDialogs() {
    static std::map<const CVorbelDialogs*, std::unique_ptr<CBuddyFindDlg>> dialogs;
    return dialogs;
}

static CBuddyFindDlg* BuddyFindOf(const CVorbelDialogs* owner) {
    auto found = BuddyFindDialogs().find(owner);
    return found == BuddyFindDialogs().end() ? nullptr : found->second.get();
}

void CVorbelDialogs::OpenBuddyFind(CWnd* parent) {
    CBuddyFindDlg* dialog = BuddyFindOf(this);
    if (!dialog) {
        auto made = std::make_unique<CBuddyFindDlg>();
        if (!made->Create(parent))
            return;
        dialog = made.get();
        BuddyFindDialogs()[this] = std::move(made);
    } else if (!dialog->GetSafeHwnd()) {
        return;
    } else {
        // Back to the start: nothing searched, the sections as the store holds them now.
        dialog->ResetSearch();
        dialog->RefreshSections();
    }
    dialog->ShowWindow(SW_SHOW);
    dialog->CenterWindow();
}

void CVorbelDialogs::HideBuddyFind() {
    if (CBuddyFindDlg* dialog = BuddyFindOf(this); dialog && dialog->GetSafeHwnd())
        dialog->ShowWindow(SW_HIDE);
}

void CVorbelDialogs::ForwardToBuddyFind(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CBuddyFindDlg* dialog = BuddyFindOf(this); dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible())
        dialog->SendMessage(message, wParam, lParam);
}

void CVorbelDialogs::CloseBuddyFind() {
    auto found = BuddyFindDialogs().find(this);
    if (found == BuddyFindDialogs().end())
        return;
    // Out of the map first: destroying the window may run code that looks for the dialog.
    std::unique_ptr<CBuddyFindDlg> dialog = std::move(found->second);
    BuddyFindDialogs().erase(found);
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
}

// ---- Settings
bool CVorbelDialogs::BringSettingsToFront() {
    if (!m_pConfigDlg || !::IsWindow(m_pConfigDlg->GetSafeHwnd()))
        return false;
    ForceForegroundWindow(m_pConfigDlg->GetSafeHwnd());
    return true;
}

void CVorbelDialogs::RunSettings(CWnd* parent) {
    if (!m_pConfigDlg)
        m_pConfigDlg = std::make_unique<CConfigDlg>(parent);
    m_pConfigDlg->DoModal();
}

// ---- Skin settings
CWnd* CVorbelDialogs::OpenSkinSettings(CWnd* view, HWND closedReceiver) {
    // The dialog deletes itself when its window is gone; the receiver hears of it and forgets it.
    auto* dialog = new CSkinSetDlg;
    dialog->m_pMainView = dynamic_cast<CVorbelMainView*>(view);
    dialog->m_hNotifyWnd = closedReceiver;
    if (!dialog->Create(IDD_SKIN_SET, nullptr)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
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
