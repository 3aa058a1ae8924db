/*
 * Fetches the contact list over a connection of its own, one fetch at a time. Connect opens a
 * session to the profile-file server; once connected, the request goes out, and received bytes
 * pass through parse, which reads header lines until one announces a length and then gathers that
 * many body bytes. The body is deciphered and handed to the buddy store, and the session is
 * released. m_expectedLength tells header from body, and a null m_session means that no fetch is
 * running.
 */
#include "messaging/SocketCDataHandler.h"

#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ServerListStore.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"

CSocketCDataHandler::CSocketCDataHandler(CBuddyMngr& owner) : m_owner(owner) {}

CSocketCDataHandler::~CSocketCDataHandler() {
    Release();
}

bool CSocketCDataHandler::Connect() {
    const HWND loginView = m_owner.GetHandler().GetLoginViewWindow();
    // The report windows are set before the test for a running fetch, so a refused call still
    // updates them.
    m_reportWnd[0] = m_reportWnd[1] = loginView;
    if (m_session)
        return false;
    const ServerRecord* record = ServerListStore::GetInstance().Find(L"KR");
    if (!record || record->prfHost.empty() || record->prfPort.empty())
        return false;
    m_expectedLength = 0;
    m_replyBuffer.clear();
    m_session = std::make_shared<TCPSession>();
    m_session->setEventDispatcher(this);
    // A connect refused at once is released here, so IsFetching turns false and the next try is
    // not blocked.
    if (!m_session->connect(WideToAnsi(record->prfHost), WideToAnsi(record->prfPort))) {
        Release();
        return false;
    }
    return true;
}

void CSocketCDataHandler::Release() {
    if (m_session) {
        m_session->close(2);
        m_session.reset();
    }
    m_expectedLength = 0;
    m_replyBuffer.clear();
    // Events of the ended session that are still queued would be taken for the next one's.
    if (HWND wnd = GetEventWindow())
        DiscardQueuedEvents(wnd);
}

void CSocketCDataHandler::Fail() {
    Release();
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_STATE, 1, 0);
}

void CSocketCDataHandler::SendContactListRequest() {
    if (!m_session)
        return;
    const std::string request = WideToAnsi(L"P:_" + m_userId + L":0\r\n");
    m_session->send(request.data(), static_cast<int>(request.size()));
}

void CSocketCDataHandler::onConnectedEvent(TCPSession* session) {
    if (!m_session || session != m_session.get())
        return;
    m_replyBuffer.clear();
    SendContactListRequest();
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_CONNECTED, 0, 0);
}

void CSocketCDataHandler::onClosedEvent(TCPSession* session) {
    if (!m_session || session != m_session.get())
        return;
    // Closed before the body was complete: the session is let go, so a later login can fetch the list again.
    Release();
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_CLOSED, 0, 0);
}

void CSocketCDataHandler::onErrorEvent(TCPSession* session, const SessionErrorRecord& record) {
    if (!m_session || session != m_session.get())
        return;
    // After Release the session may be gone; the base method only reports state 1 and does not
    // touch the pointer.
    Release();
    CSocketDataHandler::onErrorEvent(session, record);
}

void CSocketCDataHandler::onReceiveEvent(const std::vector<char>& bytes) {
    if (!m_session)
        return;
    parse(std::string(bytes.begin(), bytes.end()));
}

bool CSocketCDataHandler::parse(const std::string& bytes) {
    std::size_t i = 0;
    // Fail and Release reset m_session, which ends the loop and leaves the remaining bytes unread.
    while (i < bytes.size() && m_session) {
        if (m_expectedLength == 0) {
            const char c = bytes[i++];
            m_replyBuffer.push_back(c);
            if (c == '\n') {
                std::string line;
                line.swap(m_replyBuffer);
                OnHeaderLine(line);
            } else if (m_replyBuffer.size() > kMaxHeaderLine) {
                Fail();
            }
            continue;
        }
        // The body is exactly as long as the header said: anything after it would only spoil the document.
        const std::size_t wanted = static_cast<std::size_t>(m_expectedLength) - m_replyBuffer.size();
        // With 5 bytes announced and 2 held, wanted is 3: of six new bytes three are appended, and
        // moving i to the end skips the rest. The subtraction cannot wrap, since a full buffer is
        // handed on and emptied just below.
        m_replyBuffer.append(bytes, i, wanted);
        i = bytes.size();
        if (m_replyBuffer.size() >= static_cast<std::size_t>(m_expectedLength)) {
            std::string body;
            body.swap(m_replyBuffer);
            m_expectedLength = 0;
            OnBody(body);
            Release();
        }
    }
    return true;
}

void CSocketCDataHandler::OnHeaderLine(const std::string& line) {
    std::vector<std::wstring> fields;
    Split(fields, AnsiToWide(line), L":");
    // Other lines are skipped and parse goes on to collect the next one; a matching line carries
    // the body length in field 2.
    if (Field(fields, 0) != L"A")
        return;
    const int length = ReadDecimal(Field(fields, 2));
    if (length > kMaxBody)
        return Fail();
    // A length of 0 (or none) leaves the connection waiting for another header line.
    m_expectedLength = length > 0 ? length : 0;
    if (m_expectedLength)
        m_replyBuffer.reserve(static_cast<std::size_t>(m_expectedLength));
}

void CSocketCDataHandler::OnBody(const std::string& body) {
    // The body is keyed with the password digest text itself, repeating.
    std::string plain(body);
    const std::size_t n = m_authText.size();
    if (n) {
        // Each sum keeps its low eight bits: 0xF0 plus '1' (0x31) is 0x121 and gives 0x21. An
        // empty digest leaves the body as received.
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i] =
                static_cast<char>(static_cast<unsigned char>(plain[i]) + static_cast<unsigned char>(m_authText[i % n]));
        }
    }
    m_owner.StartContactListLoader(plain);
}
