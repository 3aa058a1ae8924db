/*
 * Append collects raw bytes, and ReadLine decodes them into m_decoded until a line ends. One
 * Append may bring several lines, so ReadLine is to be repeated while it returns Line.
 */
#include "messaging/KeyedLineReader.h"

void CKeyedLineReader::Append(const char* data, std::size_t length) {
    if (m_rawPos > 0) {
        m_raw.erase(0, m_rawPos);
        m_rawPos = 0;
    }
    m_raw.append(data, length);
}

CKeyedLineReader::Result CKeyedLineReader::ReadLine(const std::vector<int>* key, std::string& line) {
    if (Pending() < 3)
        return Result::NeedMore;
    const bool keyed = key && !key->empty();
    const std::size_t keyLength = keyed ? key->size() : 1;
    while (m_rawPos < m_raw.size()) {
        auto b = static_cast<unsigned char>(m_raw[m_rawPos++]);
        // The decoded length is the byte's position in its line: with a two-entry key, the third
        // byte uses entry 0 again.
        if (keyed)
            b = static_cast<unsigned char>(b + (*key)[m_decoded.size() % keyLength]);
        m_decoded.push_back(static_cast<char>(b));
        const std::size_t n = m_decoded.size();
        if (b == '\n' && n >= 2 && m_decoded[n - 2] == '\r') {
            line.assign(m_decoded, 0, n - 2);
            m_decoded.clear();
            return Result::Line;
        }
        if (n > kMaxLine)
            return Result::TooLong;
    }
    // Every raw byte is decoded by now; m_decoded keeps the unfinished line for the next call.
    m_raw.clear();
    m_rawPos = 0;
    return Result::NeedMore;
}

void CKeyedLineReader::Clear() {
    m_raw.clear();
    m_rawPos = 0;
    m_decoded.clear();
}
