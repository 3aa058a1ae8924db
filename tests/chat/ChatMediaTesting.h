// Pieces shared by the tests of received media and bubble commands: a one-to-one room window of a logged-in user
// without a connection, whose file server requests are only counted, its transfer lists and file table, messages
// handed to it as the engine hands them, and a desktop that records what it was asked to open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "platform/shell/DesktopLauncher.h"
#include "res/Resource.h"
#include "tests/support/TempHome.h"
#include "ui/ResManager.h"

// Gives tests access to the dialog's inner state. The lists, the file table and the bubble list
// come back as references to the members themselves, so a test sees their current content and must
// not use them once the dialog is gone. Serial and unread count are copies taken at the moment of
// the call.
struct ChatMediaProbe {
    static CChatTransferList& Downloads(CChatDlg& chat) { return chat.m_downloads; }
    static CChatTransferList& Uploads(CChatDlg& chat) { return chat.m_uploads; }
    static CBubbleFileTable& Files(CChatDlg& chat) { return chat.m_files; }
    static CVorbelListCtrl& List(CChatDlg& chat) { return chat.m_wndBubbleList; }
    static int Serial(const CChatDlg& chat) { return chat.m_nBubbleSerial; }
    static int Unread(const CChatDlg& chat) { return chat.m_nUnread; }
    // Goes through the dialog's own method, so a test can put chosen fields under a serial without
    // first sending a message that would produce them.
    static void StoreTransferText(CChatDlg& chat, int serial, const tagChatTransferText& fields) {
        chat.StoreTransferText(serial, fields);
    }
    static auto& ShowProfile() { return CChatDlg::s_showProfile; }
    // Returned by reference so the fixture can replace the function. It is a static of CChatDlg,
    // shared by all dialogs, so whoever changes it has to put the old value back.
    static auto& RequestServerInfo() { return CChatDlg::s_requestServerInfo; }
};

namespace media_testing {

// Records what the window hands to the desktop instead of launching anything.
class RecordingLauncher : public IDesktopLauncher {
public:
    // Installs itself on construction and keeps the launcher it replaced for the destructor.
    // Nested recorders must end in reverse order, as local variables do, or the wrong launcher is
    // left in place.
    RecordingLauncher() : m_previous(SetDesktopLauncher(this)) {}
    ~RecordingLauncher() override { SetDesktopLauncher(m_previous); }
    // A copy would put the previous launcher back when its own life ended, while the first
    // recorder was still meant to be listening.
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;
    bool OpenDocument(const std::wstring& path) override {
        // Recorded in call order and reported as a success, so the window continues as if the
        // document had opened.
        documents.push_back(path);
        return true;
    }
    bool ShowInFolder(const std::wstring& path) override {
        folders.push_back(path);
        return true;
    }
    bool OpenWebAddress(const std::wstring& address) override {
        addresses.push_back(address);
        return true;
    }
    std::vector<std::wstring> documents, folders, addresses;

private:
    IDesktopLauncher* m_previous;
};

inline const wchar_t kMe[] = L"+821012345678";
// Serves as the room's id and, in a one-to-one room, as the sender id expected on received
// bubbles.
inline const wchar_t kPeer[] = L"+821023456789";
inline const wchar_t kPeerName[] = L"이서연";

// The window stays hidden, as behind other windows: what arrives counts as unread.
struct MediaFixture : ::testing::Test {
    void SetUp() override {
        res::RegisterProgramResources();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        // The application object and the user settings outlive a single test, so the old values
        // are kept before the folders are pointed at the temporary home.
        m_savedSkin = theApp.m_strSkinFolder;
        m_savedTemp = theApp.m_strTempFolder;
        m_savedDownloads = CUserSetting::GetInstance()->m_downloadPath;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        std::filesystem::create_directories(home.Data() / "Temp");
        std::filesystem::create_directories(home.Data() / "Downloads");
        theApp.m_strTempFolder = TempHome::Folder(home.Data() / "Temp").c_str();
        downloads = TempHome::Folder(home.Data() / "Downloads");
        CUserSetting::GetInstance()->m_downloadPath = downloads.c_str();
        // User and room must exist before the dialog is constructed, because its constructor
        // receives the result of FindRoom.
        CMyInfo::GetInstance()->OpenUser(kMe);
        GetRoomRegistry().OpenRoom(kPeer, kPeerName);
        m_savedRequest = ChatMediaProbe::RequestServerInfo();
        // Replaced before the dialog exists, so none of its requests can reach the real function.
        ChatMediaProbe::RequestServerInfo() = &CountRequest;
        Requests() = 0;
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kPeer), nullptr, kPeer);
        // If creation fails, googletest skips the test body but still runs TearDown, which then
        // finds hwnd null and destroys nothing.
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        hwnd = chat->m_hWnd;
    }
    void TearDown() override {
        // The window goes first, while its room, user and folders are still in place. The copied
        // handle lets this work without touching chat, also when a test has already closed the
        // window.
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        ChatMediaProbe::RequestServerInfo() = m_savedRequest;
        GetRoomRegistry().RemoveRoom(kPeer);
        CMyInfo::GetInstance()->Reset();
        CUserSetting::GetInstance()->m_downloadPath = m_savedDownloads;
        theApp.m_strSkinFolder = m_savedSkin;
        theApp.m_strTempFolder = m_savedTemp;
        CVorbelListCtrl::ReleaseSharedCaches();
        CResManager::GetInstance()->Release();
    }

    // The file server is asked for and the answer never comes: records wait in their lists.
    static int& Requests() {
        static int count = 0;
        return count;
    }
    static bool CountRequest(IServerListListener*, const std::wstring&, const std::wstring&, int) {
        ++Requests();
        // Reports the request as under way without ever calling the listener, which keeps the
        // transfer records where the tests can look at them.
        return true;
    }

    tagMessageHeader Header(int contentType) const {
        tagMessageHeader header;
        header.roomId = kPeer;
        header.stamp = L"20261213120000";
        header.senderName = kPeerName;
        header.contentType = contentType;
        return header;
    }
    // Takes the record by value, so setting its header pointer leaves the caller's record
    // unchanged and it can be sent again. The pointers to these locals hold because SendMessage
    // returns only after the window has handled the message.
    template <typename Record>
    void Receive(UINT message, Record record, int contentType) {
        const tagMessageHeader header = Header(contentType);
        record.header = &header;
        chat->SendMessage(message, reinterpret_cast<WPARAM>(&record), reinterpret_cast<LPARAM>(&header));
    }
    void ReceiveImage(const std::wstring& key, const std::wstring& ofn = L"photo", const std::wstring& ext = L"jpg",
                      int size = 2048) {
        tagImageMessage image;
        image.size = size;
        image.fileName = key;
        image.ofn = ofn;
        image.ext = ext;
        Receive(UWM_ROOM_IMAGE_RECEIVED, image, 'I');
    }
    // The command as a click on a bubble hands it to the window; returns the record's result field.
    int Command(const std::wstring& command) {
        // Zeroed so that a result other than 0 must have been set by the window. The command text
        // is borrowed from the argument, which outlives the synchronous call.
        tagBubbleNotify notify{};
        notify.hdr.hwndFrom = ChatMediaProbe::List(*chat).m_hWnd;
        notify.hdr.idFrom = kBubbleListId;
        notify.hdr.code = kBubbleNotifyClick;
        notify.command = command.c_str();
        chat->SendMessage(WM_NOTIFY, kBubbleListId, reinterpret_cast<LPARAM>(&notify));
        return notify.result;
    }
    CVorbelListCtrl& List() { return ChatMediaProbe::List(*chat); }
    // Looks the bubble up by serial, not by position. Tests check the pointer for null before
    // using it, since a serial may have no bubble.
    const CBubbleItem* Bubble(int serial) { return List().GetItem(List().FindItemIndex(serial)); }
    // The pointers lead to the list's own records, in list order, so tests gather them anew after
    // each message instead of keeping an older set.
    std::vector<const tagChatFileTransfer*> DownloadRecords() {
        std::vector<const tagChatFileTransfer*> records;
        for (const tagChatFileTransfer& record : ChatMediaProbe::Downloads(*chat))
            records.push_back(&record);
        return records;
    }
    // A file with these bytes under the path.
    static void WriteFile(const std::wstring& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out on return. Binary mode keeps line ends as given; the folder must already
        // exist.
        std::ofstream(WideToUtf8(path), std::ios::binary) << bytes;
    }

    // As a member it is destroyed after TearDown has run, so the temporary folders are still there
    // while the window closes.
    TempHome home;
    std::wstring downloads;
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;

private:
    CString m_savedSkin, m_savedTemp, m_savedDownloads;
    bool (*m_savedRequest)(IServerListListener*, const std::wstring&, const std::wstring&, int) = nullptr;
};

}  // namespace media_testing
