// What tests of a chat window's file transfers reach: its upload and download lists and counters, its bubbles by
// serial, and the three things it asks of the outside (sessions, the file server's address, the room's
// announcement), replaced for the probe's life by fakes that record what was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "core/TextConversions.h"
#include "messaging/TCPFileSession.h"

// A session that moves nothing: start keeps the request and answers as told; the test plays the events.
class FakeFileSession : public TCPFileSession {
public:
    explicit FakeFileSession(bool startSucceeds) : m_startSucceeds(startSucceeds) {}
    bool start(const TCPFileRequest& request) override {
        started = request;
        running = m_startSucceeds;
        return m_startSucceeds;
    }
    void stop() override {
        running = false;
        ++stops;
    }
    // What a real session reports: set started.localFileName to the name a download "really took".
    const TCPFileRequest& request() const override { return started; }
    std::wstring Key() const { return AnsiToWide(started.fileKey); }

    TCPFileRequest started;
    bool running = false;
    int stops = 0;

private:
    bool m_startSucceeds;
};

struct ChatTransferProbe {
    struct Announcement {
        wchar_t letter = 0;  // 'I' picture, else the file message's letter
        std::wstring room, name, fileKey, ownId, ownName;
        int size = 0;
    };
    struct Requests {
        std::wstring tag;
        int value = 0;
    };
    // What the window asked for since the probe was made.
    struct World {
        bool startSucceeds = true;
        bool serverReachable = true;
        std::vector<std::shared_ptr<FakeFileSession>> sessions;
        std::vector<Requests> serverRequests;
        std::vector<Announcement> announced;
    };

    explicit ChatTransferProbe(CChatDlg* window) : chat(window) {
        State() = World{};
        CChatDlg::s_makeFileSession = &MakeSession;
        CChatDlg::s_requestServerInfo = &RequestServer;
        CChatDlg::s_sendFileMessage = &SendFile;
        CChatDlg::s_sendImageMessage = &SendImage;
    }
    ~ChatTransferProbe() {
        State() = World{};
        CChatDlg::s_makeFileSession = m_makeSession;
        CChatDlg::s_requestServerInfo = m_requestServer;
        CChatDlg::s_sendFileMessage = m_sendFile;
        CChatDlg::s_sendImageMessage = m_sendImage;
    }
    ChatTransferProbe(const ChatTransferProbe&) = delete;
    ChatTransferProbe& operator=(const ChatTransferProbe&) = delete;

    static World& State() {
        static World world;
        return world;
    }

    // How long the window waits for the messaging server to name a file server.
    static UINT& ServerWait() { return CChatDlg::s_serverWaitMs; }
    CChatTransferList& Uploads() { return chat->m_uploads; }
    CChatTransferList& Downloads() { return chat->m_downloads; }
    int Uploading() const { return chat->m_nUploading; }
    int Downloading() const { return chat->m_nDownloading; }
    int Serial() const { return chat->m_nBubbleSerial; }
    void SetGroupRoom(bool group) { chat->m_bGroupRoom = group; }
    CVorbelListCtrl& List() { return chat->m_wndBubbleList; }

    const CBubbleItem* Bubble(int serial) { return List().GetItem(List().FindItemIndex(serial)); }
    std::wstring Lower(int serial) {
        const CBubbleItem* item = Bubble(serial);
        return item ? item->sideText : std::wstring();
    }
    std::wstring Main(int serial) {
        const CBubbleItem* item = Bubble(serial);
        return item ? item->MessageText() : std::wstring();
    }
    int Progress(int serial) {
        const CBubbleItem* item = Bubble(serial);
        return item ? item->progress : -1;
    }
    // True while the upload of a picture waits for its thumbnail.
    bool ThumbnailsPending() {
        for (const tagChatFileTransfer& record : Uploads()) {
            if (record.thumbnailPending)
                return true;
        }
        return false;
    }
    // The transfer text the bubble list carries for the bubble.
    std::wstring Text(int serial) { return List().GetItemData(serial); }

    // The fake session made for this file key (the latest when there are several), or null.
    FakeFileSession* Session(const std::wstring& fileKey) {
        for (auto it = State().sessions.rbegin(); it != State().sessions.rend(); ++it) {
            if ((*it)->Key() == fileKey)
                return it->get();
        }
        return nullptr;
    }
    std::vector<FakeFileSession*> Running() {
        std::vector<FakeFileSession*> running;
        for (const auto& session : State().sessions) {
            if (session->running)
                running.push_back(session.get());
        }
        return running;
    }

    // The events as the dispatcher delivers them on the UI thread.
    void Progress(FakeFileSession* session, int done, int total) { chat->onProgressEvent(session, {done, total}); }
    void Complete(FakeFileSession* session) {
        session->running = false;
        chat->onCompletedEvent(session);
    }
    void Fail(FakeFileSession* session) {
        session->running = false;
        chat->onErrorEvent(session, SessionErrorRecord{4, 104, "reset", 0});
    }
    void AnswerServer(int value) { chat->OnServerInfo(nullptr, L"", value); }
    void Cancel(int transferId, long state) { chat->CancelTransfer(transferId, state); }
    void SendTemporary(const std::wstring& path) { chat->SendTemporaryPicture(path); }
    // A click on a bubble's link or button with this command.
    void Command(const std::wstring& command) {
        tagBubbleNotify notify{};
        notify.command = command.c_str();
        chat->OnBubbleCommand(notify);
    }
    // From now on the window makes real sessions again.
    void UseRealSessions() { CChatDlg::s_makeFileSession = m_makeSession; }

    CChatDlg* chat;

private:
    static std::shared_ptr<TCPFileSession> MakeSession() {
        auto session = std::make_shared<FakeFileSession>(State().startSucceeds);
        State().sessions.push_back(session);
        return session;
    }
    static bool RequestServer(IServerListListener*, const std::wstring& tag, const std::wstring&, int value) {
        State().serverRequests.push_back({tag, value});
        return State().serverReachable;
    }
    static bool SendFile(const std::wstring& room, int size, const std::wstring& name, const std::wstring& key,
                         wchar_t letter, const std::wstring& ownId, const std::wstring& ownName) {
        State().announced.push_back({letter, room, name, key, ownId, ownName, size});
        return true;
    }
    static bool SendImage(const std::wstring& room, unsigned size, const std::wstring& key, const std::wstring& name,
                          const std::wstring& ownId, const std::wstring& ownName) {
        State().announced.push_back({L'I', room, name, key, ownId, ownName, static_cast<int>(size)});
        return true;
    }

    decltype(CChatDlg::s_makeFileSession) m_makeSession = CChatDlg::s_makeFileSession;
    decltype(CChatDlg::s_requestServerInfo) m_requestServer = CChatDlg::s_requestServerInfo;
    decltype(CChatDlg::s_sendFileMessage) m_sendFile = CChatDlg::s_sendFileMessage;
    decltype(CChatDlg::s_sendImageMessage) m_sendImage = CChatDlg::s_sendImageMessage;
};
