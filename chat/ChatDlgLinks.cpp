// What the links and buttons of the bubbles do, and opening a received file. A command names a bubble serial or a
// file; it acts only on what this window recorded itself for its bubbles, and only checked web addresses leave the
// program.
#include <memory>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "chat/LinkCommand.h"
#include "chat/ReceivedFileKey.h"
#include "chat/ReceivedFileName.h"
#include "chat/ReceivedFileOpener.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/SafeFileName.h"
#include "core/UserSetting.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/shell/DesktopLauncher.h"
#include "platform/windows/WinUser.h"
#include "res/Resource.h"
#include "ui/InforDlg.h"
#include "ui/SkinMenu.h"

namespace {

void ShowNoProfile(CChatDlg*, const std::wstring&, const std::wstring&) {}

// The user's download folder with its final separator; empty when none is set.
std::wstring DownloadFolder() {
    std::wstring folder = CUserSetting::GetInstance()->GetDownloadPath().str();
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// The sent name and extension to save a file under. Once a download has started the record holds the local path
// instead of the sent name; its base name then stands for both, so saving again does not double the extension.
void SentNameOf(const tagChatTransferText& fields, std::wstring& name, std::wstring& extension) {
    name = fields.path;
    extension = fields.extension;
    const std::size_t slash = name.rfind(L'/');
    if (slash == std::wstring::npos)
        return;
    name = name.substr(slash + 1);
    if (extension.empty()) {
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0) {
            extension = name.substr(dot + 1);
            name.erase(dot);
        }
    }
    // The number an earlier save added is ours, not the sender's: the next save numbers the sent name afresh.
    const std::size_t open = name.rfind(L" (");
    if (open != std::wstring::npos && open > 0 && name.size() > open + 3 && name.back() == L')' &&
        name.find_first_not_of(L"0123456789", open + 2) == name.size() - 1)
        name.erase(open);
}

}  // namespace

void (*CChatDlg::s_showProfile)(CChatDlg*, const std::wstring&, const std::wstring&) = &ShowNoProfile;

void CChatDlg::OpenReceivedFile(const std::wstring& path) {
    switch (LaunchReceivedFile(path)) {
        case ReceivedFileVerdict::Unsafe:
            ::MessageBoxW(m_hWnd, LangText(kUnsafeFileTextKey), LangText(kUnsafeFileCaptionKey), kUnsafeFileBoxStyle);
            break;
        case ReceivedFileVerdict::NotFound: {
            CInforDlg box(kFileNotFoundText, INFOR_BTN_OK, this, INFOR_ICON_INFO);
            box.DoModal();
            break;
        }
        case ReceivedFileVerdict::Open:
        case ReceivedFileVerdict::Refused:
            break;
    }
}

void CChatDlg::OnNotifyBubble(NMHDR* pNotify, LRESULT* pResult) {
    if (!pNotify || !pResult)
        return;
    if (pNotify->code == kBubbleNotifyClick) {
        auto* notify = reinterpret_cast<tagBubbleNotify*>(pNotify);
        notify->result = 1;
        OnBubbleCommand(*notify);
    } else if (pNotify->code == kBubbleNotifyRightUp) {
        ShowBubbleMenu();
    }
}

void CChatDlg::ShowBubbleMenu() {
    POINT at{0, 0};
    ::GetCursorPos(&at);
    const std::wstring selected = m_wndBubbleList.GetSafeHwnd() ? m_wndBubbleList.GetSelectedText() : std::wstring();
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, ID_EDIT_COPY, LangText(L"lang.chatdialog.copy"));
    menu.AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, LangText(L"lang.chatdialog.selectall"));
    if (selected.empty())
        menu.EnableMenuItem(ID_EDIT_COPY, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    TrackSkinPopupMenu(&menu, TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

void CChatDlg::OnBubbleCommand(const tagBubbleNotify& notify) {
    if (!notify.command)
        return;
    const LinkCommand command = ParseLinkCommand(notify.command);
    const int id = command.transferId;
    switch (command.kind) {
        case LinkCommandKind::None:
            break;
        case LinkCommandKind::Save:
            SaveReceivedFile(id, 0);
            break;
        case LinkCommandKind::Profile:
            if (command.argument != CMyInfo::GetInstance()->GetUserId().str())
                s_showProfile(this, command.argument, GetRoomRegistry().GetMemberName(m_strRoomId, command.argument));
            break;
        case LinkCommandKind::Sticker:
            if (!command.argument.empty()) {
                auto name = std::make_unique<std::wstring>(command.argument);
                if (PostMessage(UWM_CHAT_PLAY_STICKER, reinterpret_cast<WPARAM>(name.get()), 0))
                    name.release();  // the window's handler frees it, or its destruction does
            }
            break;
        case LinkCommandKind::View: {
            if (!m_files.Contains(id))
                break;
            const tagChatTransferText fields = m_files.Get(id);
            if (fields.fileKey.empty()) {
                // On disk already: only the file this bubble downloaded is opened.
                if (m_files.FindDownloadedFile(fields.path) != 0)
                    OpenReceivedFile(fields.path);
            } else {
                SaveReceivedFile(id, 1);
            }
            break;
        }
        case LinkCommandKind::Link:
        case LinkCommandKind::WebAddress:
            if (!command.webAddress.empty())
                GetDesktopLauncher().OpenWebAddress(command.webAddress);
            break;
        case LinkCommandKind::Open:
            if (m_files.FindDownloadedFile(command.argument) != 0)
                OpenReceivedFile(command.argument);
            break;
        case LinkCommandKind::Folder:
            if (m_files.FindDownloadedFile(command.argument) != 0)
                ShowReceivedFileInFolder(command.argument);
            break;
        case LinkCommandKind::FileDelete:
            if (m_files.Contains(id))
                RemoveFileBubble(id);
            break;
        case LinkCommandKind::FileRetry: {
            if (!m_files.Contains(id))
                break;
            const tagChatTransferText fields = m_files.Get(id);
            if (fields.state == kTransferUpload) {
                // A send-only picture moves on to the new bubble rather than going with the old one.
                const bool temporary = m_temporaryUploads.erase(id) != 0;
                // The bubble and its record go first, so a second click on the old bubble cannot send it again.
                RemoveFileBubble(id);
                m_wndBubbleList.RecalcLayout();
                m_bSendingTemporary = temporary;
                SendFile(fields.path, id, true, true);
                m_bSendingTemporary = false;
            } else if (fields.state == kTransferDownload && IsUsableFileKey(fields.fileKey) &&
                       IsPathInsideFolder(DownloadFolder(), fields.path)) {
                StartDownload(kTransferDownload, fields.contentType, fields.path, fields.fileKey, fields.size, id, 0);
            }
            break;
        }
        case LinkCommandKind::Cancel:
            if (m_files.Contains(id))
                CancelTransfer(id, m_files.Get(id).state);
            break;
    }
}

void CChatDlg::SaveReceivedFile(int serial, int openWhenDone) {
    if (!m_files.Contains(serial))
        return;
    const tagChatTransferText fields = m_files.Get(serial);
    const std::wstring folder = DownloadFolder();
    if (fields.state != kTransferDownload || !IsUsableFileKey(fields.fileKey) || folder.empty())
        return;
    std::wstring sentName, extension;
    SentNameOf(fields, sentName, extension);
    // A download still waiting for its server has not created its file yet: its name is taken all the same.
    const auto queued = [this](const std::wstring& path) {
        for (const tagChatFileTransfer& record : m_downloads)
            if (record.localPath == path)
                return true;
        return false;
    };
    const std::wstring name = MakeNumberedFileName(
        folder, MakeReceivedFileName(fields.name, sentName, extension, fields.contentType, fields.fileKey), queued);
    const std::wstring target = folder + name;
    if (!IsPathInsideFolder(folder, target))
        return;
    StartDownload(kTransferDownload, fields.contentType, target, fields.fileKey, fields.size, serial, openWhenDone);
}

void CChatDlg::RemoveFileBubble(int serial) {
    ReleaseTemporaryPicture(serial);
    const int index = m_wndBubbleList.FindItemIndex(serial);
    if (index >= 0)
        m_wndBubbleList.DeleteItem(index);
    m_files.Remove(serial);
}
