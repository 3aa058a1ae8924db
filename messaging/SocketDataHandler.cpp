/*
 * Gives the protocol handlers their shared session teardown, a default path from received bytes to
 * parse, failure reporting to the frame and the decoding of web replies.
 */
#include "messaging/SocketDataHandler.h"

#include "messaging/SessionMessages.h"
#include "platform/windows/WinUser.h"

CSocketDataHandler::CSocketDataHandler() = default;

CSocketDataHandler::~CSocketDataHandler() {
    // The session's thread must end before the dispatcher's window goes.
    if (m_session) {
        m_session->close(2);
        m_session.reset();
    }
}

void CSocketDataHandler::onReceiveEvent(const std::vector<char>& bytes) {
    parse(std::string(bytes.begin(), bytes.end()));
}

void CSocketDataHandler::onErrorEvent(TCPSession*, const SessionErrorRecord&) {
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_STATE, 1, 0);
}

std::string CSocketDataHandler::DecodeWebReply(const std::string& hexText, const std::string& authText) {
    std::vector<int> key, data;
    HexToInts(authText, key);
    HexToInts(hexText, data);
    std::string out;
    if (key.empty())
        return out;
    out.reserve(data.size());
    // The key repeats over the data and sums wrap at 256: 0xF0 plus 0x20 is 272 and gives 16. An
    // empty key has already returned, since i % 0 is undefined.
    for (std::size_t i = 0; i < data.size(); ++i)
        out.push_back(static_cast<char>((data[i] + key[i % key.size()]) % 256));
    return out;
}
