// The common base of the protocol handlers: a TCP session's events arrive here on the UI thread, its HTTP requests
// run through the request manager base, and the shared fields of a login (user id, auth text, version, the
// windows to report to) are kept here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/FCHttpRequestManager.h"
#include "messaging/SocketNotifier.h"
#include "messaging/SocketParsingUtil.h"
#include "messaging/TCPSession.h"
#include "messaging/TCPSessionEventDispatcherWin32.h"

class CSocketDataHandler : public TCPSessionEventDispatcherWin32,
                           public FCHttpRequestManager,
                           public CSocketParsingUtil {
public:
    CSocketDataHandler();
    ~CSocketDataHandler() override;

    void onReceiveEvent(const std::vector<char>& bytes) override;
    // A failed or lost connection: reported to the main frame as UWM_SESSION_STATE 1.
    void onErrorEvent(TCPSession* session, const SessionErrorRecord& record) override;
    // Handles received bytes.
    virtual bool parse(const std::string& bytes) = 0;
    // Only the events of the session the handler holds now are handled; those of an ended one are dropped.
    bool IsCurrentSession(std::uint64_t sessionId) const override { return m_session && m_session->id() == sessionId; }

    // A web reply body of the own-profile and friend-list requests: the body read as hexadecimal, each byte plus
    // the password digest's byte i mod 16.
    std::string DecodeWebReply(const std::string& hexText) const { return DecodeWebReply(hexText, m_authText); }
    static std::string DecodeWebReply(const std::string& hexText, const std::string& authText);

    // What the main frame stores before it connects.
    void SetReportWindows(HWND frame, HWND loginView) {
        m_reportWnd[0] = frame;
        m_reportWnd[1] = loginView;
    }
    void SetLoginViewWindow(HWND loginView) { m_loginViewWnd = loginView; }
    CSocketNotifier& GetNotifier() { return m_notifier; }
    void SetAuthText(const std::string& authText) { m_authText = authText; }
    void SetUserId(const std::wstring& userId) { m_userId = userId; }
    void SetClientVersion(const std::wstring& version) { m_clientVersion = version; }
    void SetDisplayName(const std::wstring& name) { m_displayName = name; }

    HWND GetReportWindow(int i) const { return m_reportWnd[i]; }
    HWND GetLoginViewWindow() const { return m_loginViewWnd; }
    const std::string& GetAuthText() const { return m_authText; }
    const std::wstring& GetUserId() const { return m_userId; }
    const std::wstring& GetDisplayName() const { return m_displayName; }
    const std::wstring& GetClientVersion() const { return m_clientVersion; }
    TCPSession* GetSession() const { return m_session.get(); }
    // The id of the session the handler holds, for results posted on its behalf; 0 without one.
    LPARAM CurrentSessionTag() const { return m_session ? static_cast<LPARAM>(m_session->id()) : 0; }

protected:
    HWND m_reportWnd[2] = {nullptr, nullptr};
    std::shared_ptr<TCPSession> m_session;
    CSocketNotifier m_notifier;
    HWND m_loginViewWnd = nullptr;
    std::string m_authText;
    std::wstring m_userId;
    std::wstring m_displayName;
    std::wstring m_clientVersion;
};
