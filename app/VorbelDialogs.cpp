// The program's dialogs behind the seams of the main view and the chat windows.
#include "app/VorbelDialogs.h"

#include "chat/ChatDlg.h"
#include "chat/ChatParticipantWnd.h"
#include "contacts/BuddyFindDlg.h"
#include "contacts/BuddyInviteDlg.h"
#include "contacts/BuddyProfileDlg.h"
#include "contacts/MyProfileDlg.h"
#include "contacts/ProfileImgEditDlg.h"
#include "core/WindowUtils.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/ChatListCtrl.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/VorbelMainView.h"
#include "res/Resource.h"
#include "settings/ConfigDlg.h"
#include "settings/PCInforDlg.h"
#include "settings/SkinSetDlg.h"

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

// The chat list's new-chat button: the friends ticked go to resultTarget, which opens the chat with them.
void StartNewChat(CWnd* parent, HWND resultTarget) {
    CBuddyInviteDlg dialog(nullptr, parent);
    dialog.ResultTarget = resultTarget;
    dialog.DoModal();
}

}  // namespace

CVorbelDialogs::CVorbelDialogs() = default;
CVorbelDialogs::~CVorbelDialogs() {
    CloseBuddyFind();
}

// ---- Own profile
// The dialog hands back the name already cleaned, and empty when it was not changed; the view skips a name that
// shows as nothing, so an unchanged name is neither stored again nor sent.
bool CVorbelDialogs::EditOwnProfile(CWnd* parent, Gdiplus::Bitmap* photo, OwnProfileEntry& entered) {
    CMyProfileDlg dlg(photo, parent);
    if (dlg.DoModal() != IDOK) {
        // A photo edited for a profile that was not saved is of no use.
        if (!dlg.GetPhotoPath().IsEmpty())
            CProfilePhotoCache::DropEditedPhoto(dlg.GetPhotoPath().str());
        return false;
    }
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
// The set keeps its one find-friend dialog from the first opening until CloseBuddyFind, which the view calls when it
// goes.
void CVorbelDialogs::OpenBuddyFind(CWnd* parent) {
    if (!m_pBuddyFind) {
        auto made = std::make_unique<CBuddyFindDlg>();
        if (!made->Create(parent))
            return;
        m_pBuddyFind = std::move(made);
    } else if (!m_pBuddyFind->GetSafeHwnd()) {
        return;
    } else {
        // Back to the start: nothing searched, the sections as the store holds them now.
        m_pBuddyFind->ResetSearch();
        m_pBuddyFind->RefreshSections();
    }
    m_pBuddyFind->ShowWindow(SW_SHOW);
    m_pBuddyFind->CenterWindow();
}

void CVorbelDialogs::HideBuddyFind() {
    if (m_pBuddyFind && m_pBuddyFind->GetSafeHwnd())
        m_pBuddyFind->ShowWindow(SW_HIDE);
}

void CVorbelDialogs::ForwardToBuddyFind(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pBuddyFind && m_pBuddyFind->GetSafeHwnd() && m_pBuddyFind->IsWindowVisible())
        m_pBuddyFind->SendMessage(message, wParam, lParam);
}

void CVorbelDialogs::CloseBuddyFind() {
    // Out of the member first: destroying the window may run code that looks for the dialog.
    std::unique_ptr<CBuddyFindDlg> dialog = std::move(m_pBuddyFind);
    if (dialog && dialog->GetSafeHwnd())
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

void OpenPhotoEditorBeside(CWnd* frame) {
    // The window owns the editor once it exists.
    auto* editor = new CProfileImgEditDlg(frame);
    if (!editor->CreateModeless(frame))
        delete editor;
}

void InstallVorbelDialogs() {
    CMainFrame::s_openPhotoEditor = &OpenPhotoEditorBeside;
    CVorbelMainView::s_dialogsFactory = [] { return std::make_unique<CVorbelDialogs>(); };
    CChatDlg::s_showProfile = &ShowChatProfile;
    CChatParticipantWnd::s_showInvite = &ShowChatInvite;
    CChatListCtrl::s_startNewChat = &StartNewChat;
}
