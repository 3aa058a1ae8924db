// The contact-list connection of a login: connects to the profile-file server, asks for the user's contact list,
// receives a length-counted body enciphered with the password digest, deciphers it and hands it to the buddy
// store's contact-list loader, then closes. A member of the buddy store; runs on the GUI thread.
#pragma once

#include <string>

#include "messaging/SocketDataHandler.h"

class CBuddyMngr;

class CSocketCDataHandler : public CSocketDataHandler {
public:
    // A body announced larger than this (64 MiB) fails the fetch before anything is allocated.
    static constexpr int kMaxBody = 64 * 1024 * 1024;
    // A header line that has not ended within this many bytes fails the fetch.
    static constexpr std::size_t kMaxHeaderLine = 4096;

    explicit CSocketCDataHandler(CBuddyMngr& owner);
    ~CSocketCDataHandler() override;

    // Starts connecting to the "KR" profile-file server; false while a fetch is running or when the server list
    // has no such server.
    bool Connect();
    void SendContactListRequest();
    // The window that hears of the connection (the login view).
    void SetNotifyWindow(HWND window) { m_notifier.frameWnd = window; }
    HWND GetNotifyWindow() const { return m_notifier.frameWnd; }
    bool IsFetching() const { return m_session != nullptr; }
    // Log-out: ends a running fetch without a word, so its session never outlives the login.
    void Disconnect() { Release(); }

    void onConnectedEvent(TCPSession* session) override;
    void onClosedEvent(TCPSession* session) override;
    void onErrorEvent(TCPSession* session, const SessionErrorRecord& record) override;
    void onReceiveEvent(const std::vector<char>& bytes) override;
    bool parse(const std::string& bytes) override;
    void OnHeaderLine(const std::string& line);
    void OnBody(const std::string& body);

private:
    // Ends the session and forgets it (with any of its events still queued), so the next login can fetch again.
    void Release();
    // A fetch that cannot go on: released, and reported like a failed connection.
    void Fail();

    CBuddyMngr& m_owner;
    int m_expectedLength = 0;
    std::string m_replyBuffer;
};
