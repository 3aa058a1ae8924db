#include "devserver/ServerLineCodec.h"

namespace devserver {

void ServerLineCodec::Feed(const char* data, std::size_t length) {
    m_raw.erase(0, m_rawPos);
    m_rawPos = 0;
    m_raw.append(data, length);
}

bool ServerLineCodec::NextLine(std::string& line) {
    while (m_rawPos < m_raw.size()) {
        auto b = static_cast<unsigned char>(m_raw[m_rawPos++]);
        // The key is taken from the state at the moment each line is cut, so a line that follows the key exchange
        // in the same chunk is already decoded with the new key.
        if (!m_key.empty())
            b = static_cast<unsigned char>(b + m_key[m_current.size() % m_key.size()]);
        m_current.push_back(static_cast<char>(b));
        std::size_t n = m_current.size();
        if (b == '\n' && n >= 2 && m_current[n - 2] == '\r') {
            line.assign(m_current, 0, n - 2);
            m_current.clear();
            return true;
        }
        if (n > kMaxLine) {
            m_overflowed = true;
            return false;
        }
    }
    return false;
}

std::string ServerLineCodec::Encode(const std::string& line) const {
    std::string bytes = line + "\r\n";
    if (m_key.empty())
        return bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) - m_key[i % m_key.size()]);
    }
    return bytes;
}

}  // namespace devserver
